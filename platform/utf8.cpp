/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, one code point at a time. The readers of
 * UTF-8 loop over NextCodePoint, which either moves pos past a whole valid sequence or leaves it
 * alone, so each caller decides what a bad byte becomes: a failed call, U+FFFD or "?". AppendUnits
 * and AppendCodePoint write the result and check nothing, so surrogates and values past U+10FFFF
 * must be dealt with before them.
 */
#include "platform/utf8.h"

#include <cstdint>

#include "platform/cp1252.h"

namespace tarnwick::platform {

namespace {

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point of the sequence at pos, which then moves past it; none, with pos unmoved, when
// no valid sequence starts there.
std::optional<uint32_t> NextCodePoint(std::string_view text, size_t& pos) {
  const uint8_t lead = static_cast<uint8_t>(text[pos]);
  const size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  // Length 0 is a byte that can start no sequence; the second test keeps the loop below inside
  // text when the last sequence is cut.
  if (length == 0 || pos + length > text.size()) return std::nullopt;
  // The shift leaves the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and
  // 4. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = static_cast<uint8_t>(text[pos + i]);
    if (!IsContinuation(next)) return std::nullopt;
    point = (point << 6) | (next & 0x3Fu);
  }
  // Indexed by length, the least code point that needs that many bytes: E0 80 AF decodes to 0x2F,
  // below 0x800, and is refused as overlong.
  constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return point;
}

void AppendUnits(uint32_t point, std::u16string& units) {
  if (point >= 0x10000) {
    // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits, 0x3D, give D83D and the
    // lower ten, 0x200, give DE00.
    units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
  } else {
    units += static_cast<char16_t>(point);
  }
}

void AppendCodePoint(uint32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool IsHigh(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t codePoint) {
  AppendCodePoint(codePoint, out);
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view text) {
  std::u16string units;
  // Enough for the whole result: no sequence yields more units than it has bytes.
  units.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<uint32_t> point = NextCodePoint(text, pos);
    if (!point) return std::nullopt;
    AppendUnits(*point, units);
  }
  return units;
}

std::u16string Utf16FromUtf8Replacing(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<uint32_t> point = NextCodePoint(text, pos);
    // A failed decode leaves pos in place, so without this step the loop would not end. ED A0 80
    // becomes three U+FFFD.
    if (!point) ++pos;
    AppendUnits(point.value_or(0xFFFD), units);
  }
  return units;
}

std::string Utf8FromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (IsHigh(unit) && i + 1 < units.size() && IsLow(units[i + 1])) {
      // The increment consumes the low half, so the loop does not meet it again as a lone
      // surrogate.
      AppendCodePoint(0x10000 + ((unit - 0xD800u) << 10) + (units[++i] - 0xDC00u), out);
    } else {
      AppendCodePoint(IsHigh(unit) || IsLow(unit) ? 0xFFFD : unit, out);
    }
  }
  return out;
}

bool IsAscii(std::string_view text) {
  uint8_t any = 0;
  // The high bit survives the OR if a single byte has it; an empty text counts as ASCII.
  for (const char c : text) any |= static_cast<uint8_t>(c);
  return any < 0x80;
}

std::string Utf8FromCp1252(std::string_view text) {
  std::string out;
  AppendUtf8FromCp1252(out, text);
  return out;
}

void AppendUtf8FromCp1252(std::string& out, std::string_view text) {
  // Nearly every name of a scenery is ASCII, which reads the same in both.
  if (IsAscii(text)) {
    out.append(text);
    return;
  }
  out.reserve(out.size() + text.size());
  for (const char c : text) AppendCodePoint(Cp1252ToUtf16(static_cast<uint8_t>(c)), out);
}

std::string Cp1252FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<uint32_t> point = NextCodePoint(text, pos);
    if (!point) {
      ++pos;
      out += '?';
      continue;
    }
    // Tested before the cast, which would cut U+10041 down to 0x41 and write "A" instead of "?".
    const int byte = *point < 0x10000 ? Utf16ToCp1252(static_cast<char16_t>(*point)) : -1;
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

}  // namespace tarnwick::platform
