/*
 * Decodes the data of one hive value line into a UserRegValue. ParseData picks the form by its
 * prefix: quoted texts run through DecodeUntil, which calls DecodeEscape and DecodeRaw for the
 * units, while hex data becomes bytes first and, for the string types, units after that. Both ways
 * end in a Cp1252Writer, which stops at the first NUL. Data that cannot be read gives nullopt, and
 * FindValue then keeps the value it found before.
 */
#include "platform/user_reg_text.h"

#include <utility>
#include <vector>

#include "platform/cp1252.h"

namespace tarnwick::platform {

namespace user_reg {

namespace {

using Units = std::u16string;

// The -1 for any other character lets callers use one function both to test a digit and to convert
// it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The caller guarantees pos < s.size(). Continuation bytes are bounds-checked, so a sequence cut
// off by the end of the text falls through to the single-byte case.
char16_t DecodeRaw(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(pos);
  const auto continuation = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF && continuation(pos + 1)) {
    // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    char16_t unit = static_cast<char16_t>(((lead & 0x1F) << 6) | (byte(pos + 1) & 0x3F));
    pos += 2;
    return unit;
  }
  if (lead >= 0xE0 && lead <= 0xEF && continuation(pos + 1) && continuation(pos + 2)) {
    const uint32_t cp =
        ((lead & 0x0Fu) << 12) | ((byte(pos + 1) & 0x3Fu) << 6) | (byte(pos + 2) & 0x3Fu);
    // A smaller result is an overlong form, such as E0 80 80, and is left for the last case.
    if (cp >= 0x800) {
      pos += 3;
      return static_cast<char16_t>(cp);
    }
  }
  if (lead >= 0xF0 && lead <= 0xF4 && continuation(pos + 1) && continuation(pos + 2) &&
      continuation(pos + 3)) {
    pos += 4;
    return u'\uFFFD';  // outside the BMP: no Windows-1252 form in any case
  }
  // Only the lead is consumed, so the bytes after it are decoded afresh on the next calls.
  ++pos;
  return Cp1252ToUtf16(lead);
}

// Every path returns exactly one unit. At the end of the text the backslash stands for itself.
char16_t DecodeEscape(std::string_view s, size_t& pos) {
  if (pos >= s.size()) return u'\\';
  const char c = s[pos++];
  if (c == 'x') {
    uint32_t value = 0;
    int digits = 0;
    // A fifth hex digit is ordinary text: \x20ac5 is U+20AC followed by 5. With no digit at all
    // the escape is the letter x.
    while (digits < 4 && pos < s.size() && HexDigit(s[pos]) >= 0) {
      value = value * 16 + static_cast<uint32_t>(HexDigit(s[pos++]));
      ++digits;
    }
    return digits ? static_cast<char16_t>(value) : u'x';
  }
  if (c >= '0' && c <= '7') {
    uint32_t value = static_cast<uint32_t>(c - '0');
    // \101 runs 1, 8, 65 and gives A. Three digits reach at most 511, which fits a unit.
    for (int digits = 1; digits < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++digits) {
      value = value * 8 + static_cast<uint32_t>(s[pos++] - '0');
    }
    return static_cast<char16_t>(value);
  }
  switch (c) {
    case 'a':
      return 7;
    case 'b':
      return 8;
    case 't':
      return 9;
    case 'n':
      return 10;
    case 'v':
      return 11;
    case 'f':
      return 12;
    case 'r':
      return 13;
    case 'e':
      return 27;
    default:
      // The step through uint8_t keeps a byte from 0x80 up from being sign-extended into 0xFFxx.
      return static_cast<char16_t>(static_cast<uint8_t>(c));
  }
}

char FoldRegistryByte(char c) {
  const uint8_t b = static_cast<uint8_t>(c);
  // In this range lower case lies 0x20 higher, so 0xC9 becomes 0xE9. 0xD7 is the multiplication
  // sign and has no case; the letters outside the range follow below.
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
    return static_cast<char>(b + 0x20);
  }
  if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 0x10);
  if (b == 0x9F) return static_cast<char>(0xFF);
  return c;
}

namespace {

// One writer serves the whole text, since it remembers a high surrogate and the NUL between units.
// Each unit gives at most one byte, so the reserve suffices.
std::string ToCp1252(const Units& units) {
  std::string text;
  text.reserve(units.size());
  Cp1252Writer writer;
  for (const char16_t unit : units) writer.Put(unit, [&](char c) { text += c; });
  return text;
}

UserRegValue TextValue(std::string text) {
  UserRegValue value;
  // Emptiness is judged after decoding, so a text that begins with a NUL counts as Empty. The test
  // must come before the move below.
  value.Type = text.empty() ? UserRegValue::Kind::Empty : UserRegValue::Kind::Text;
  value.Text = std::move(text);
  return value;
}

UserRegValue OfType(UserRegValue::Kind kind) {
  UserRegValue value;
  value.Type = kind;
  return value;
}

// The Windows-1252 text of a quoted text that must end the data: "..."
std::optional<std::string> QuotedData(std::string_view data) {
  if (data.empty() || data.front() != '"') return std::nullopt;
  size_t pos = 1;
  std::string text;
  Cp1252Writer writer;
  const auto byte = [&](char c) { text += c; };
  // Only blanks may follow the closing quote; "a" b is refused whole rather than read as a.
  if (!DecodeUntil(data, pos, '"', [&](char16_t unit) { writer.Put(unit, byte); }) ||
      !TrimBlanks(data.substr(pos)).empty()) {
    return std::nullopt;
  }
  return text;
}

// Comma-separated hex bytes: "01,02,ff"; a trailing comma is allowed.
std::optional<std::vector<uint8_t>> HexBytes(std::string_view data) {
  std::vector<uint8_t> bytes;
  data = TrimBlanks(data);
  while (!data.empty()) {
    // Each byte needs exactly two digits, so "1,2" is refused. Data with no bytes gives an empty
    // vector, which differs from nullopt.
    if (data.size() < 2 || HexDigit(data[0]) < 0 || HexDigit(data[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(HexDigit(data[0]) * 16 + HexDigit(data[1])));
    data = TrimBlanks(data.substr(2));
    if (data.empty()) break;
    if (data.front() != ',') return std::nullopt;
    data = TrimBlanks(data.substr(1));
  }
  return bytes;
}

// hex:... is REG_BINARY; hex(N):... names the type N in hexadecimal.
std::optional<UserRegValue> HexValue(std::string_view data) {
  uint32_t type = 3;
  if (data.substr(0, 4) == "hex(") {
    const size_t close = data.find(')');
    // The type takes one to eight digits, from index 4 up to close, so it cannot overflow 32 bits.
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    type = 0;
    for (size_t i = 4; i < close; ++i) {
      if (HexDigit(data[i]) < 0) return std::nullopt;
      type = type * 16 + static_cast<uint32_t>(HexDigit(data[i]));
    }
    data.remove_prefix(close + 1);
  } else {
    data.remove_prefix(3);
  }
  if (data.empty() || data.front() != ':') return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = HexBytes(data.substr(1));
  if (!bytes) return std::nullopt;
  // This comes before the type test, so any type without bytes is Empty, not WrongType.
  if (bytes->empty()) return OfType(UserRegValue::Kind::Empty);
  if (type != 1 && type != 2) return OfType(UserRegValue::Kind::WrongType);
  Units units;
  // Units are stored low byte first: ac,20 gives 0x20AC. An odd byte at the end is dropped.
  for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
    units += static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
  }
  return TextValue(ToCp1252(units));
}

}  // namespace

std::optional<UserRegValue> ParseData(std::string_view data) {
  data = TrimBlanks(data);
  if (!data.empty() && data.front() == '"') {
    std::optional<std::string> text = QuotedData(data);
    if (!text) return std::nullopt;
    return TextValue(std::move(*text));
  }
  if (data.substr(0, 4) == "str(") {
    const size_t close = data.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view type = data.substr(4, close - 4);
    // The text is decoded even for types that are not strings, so a broken one gives nullopt
    // instead of WrongType.
    std::optional<std::string> text = QuotedData(data.substr(close + 2));
    if (!text) return std::nullopt;
    if (type == "1" || type == "2") return TextValue(std::move(*text));
    return OfType(UserRegValue::Kind::WrongType);
  }
  // The digits are not looked at; the prefix alone decides.
  if (data.substr(0, 6) == "dword:") return OfType(UserRegValue::Kind::WrongType);
  if (data.substr(0, 3) == "hex") return HexValue(data);
  return std::nullopt;
}

}  // namespace user_reg

// Folding maps byte to byte and keeps the length, which lets FoldedMatch compare a name byte by
// byte with the result.
std::string FoldRegistryName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = user_reg::FoldRegistryByte(c);
  return folded;
}

}  // namespace tarnwick::platform
