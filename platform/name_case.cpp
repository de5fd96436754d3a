#include "platform/name_case.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::platform {

namespace {

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The UTF-16 units of a UTF-8 text; empty when the text is not valid UTF-8 (an overlong form, a
// surrogate, a code point past U+10FFFF, a cut sequence).
std::optional<std::u16string> Utf16Of(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[pos]);
    const size_t length = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || pos + length > text.size()) return std::nullopt;
    uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
      const uint8_t next = static_cast<uint8_t>(text[pos + i]);
      if (!IsContinuation(next)) return std::nullopt;
      point = (point << 6) | (next & 0x3Fu);
    }
    constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return std::nullopt;
    }
    if (point >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(point);
    }
    pos += length;
  }
  return units;
}

// The upper case of one UTF-16 unit, as Windows folds file names: ASCII, the Latin-1 letters and
// the small letters that Windows-1252 adds (š œ ž ÿ).
char16_t UpperCase(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - 0x20);
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return static_cast<char16_t>(unit - 0x20);
  switch (unit) {
    case 0x0161:  // š
    case 0x0153:  // œ
    case 0x017E:  // ž
      return static_cast<char16_t>(unit - 1);
    case 0x00FF:  // ÿ
      return 0x0178;
    default:
      return unit;
  }
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::optional<std::u16string> unitsA = Utf16Of(a);
  const std::optional<std::u16string> unitsB = Utf16Of(b);
  if (!unitsA || !unitsB || unitsA->size() != unitsB->size()) return false;
  for (size_t i = 0; i < unitsA->size(); ++i) {
    if (UpperCase((*unitsA)[i]) != UpperCase((*unitsB)[i])) return false;
  }
  return true;
}

}  // namespace tarnwick::platform
