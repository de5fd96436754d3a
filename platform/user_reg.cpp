#include "platform/user_reg.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/cp1252.h"

namespace tarnwick::platform {

namespace {

using Units = std::u16string;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One character of raw (unescaped) text. The file is UTF-8; a byte that does not start a valid
// sequence is read as Windows-1252 so that no byte is lost.
char16_t DecodeRaw(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(pos);
  const auto continuation = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF && continuation(pos + 1)) {
    char16_t unit = static_cast<char16_t>(((lead & 0x1F) << 6) | (byte(pos + 1) & 0x3F));
    pos += 2;
    return unit;
  }
  if (lead >= 0xE0 && lead <= 0xEF && continuation(pos + 1) && continuation(pos + 2)) {
    const uint32_t cp =
        ((lead & 0x0Fu) << 12) | ((byte(pos + 1) & 0x3Fu) << 6) | (byte(pos + 2) & 0x3Fu);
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
  ++pos;
  return Cp1252ToUtf16(lead);
}

// The escape after a backslash at pos - 1: \xNNNN (up to four hex digits), octal \NNN, the C
// letters, or the character itself (\\, \", \[, \]).
char16_t DecodeEscape(std::string_view s, size_t& pos) {
  if (pos >= s.size()) return u'\\';
  const char c = s[pos++];
  if (c == 'x') {
    uint32_t value = 0;
    int digits = 0;
    while (digits < 4 && pos < s.size() && HexDigit(s[pos]) >= 0) {
      value = value * 16 + static_cast<uint32_t>(HexDigit(s[pos++]));
      ++digits;
    }
    return digits ? static_cast<char16_t>(value) : u'x';
  }
  if (c >= '0' && c <= '7') {
    uint32_t value = static_cast<uint32_t>(c - '0');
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
      return static_cast<char16_t>(static_cast<uint8_t>(c));
  }
}

// Text from pos up to the first unescaped terminator; pos ends just past it. Empty when the
// terminator is missing.
std::optional<Units> DecodeUntil(std::string_view s, size_t& pos, char terminator) {
  Units units;
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == terminator) {
      ++pos;
      return units;
    }
    if (c == '\\') {
      ++pos;
      units += DecodeEscape(s, pos);
    } else if (static_cast<uint8_t>(c) < 0x80) {
      ++pos;
      units += static_cast<char16_t>(c);
    } else {
      units += DecodeRaw(s, pos);
    }
  }
  return std::nullopt;
}

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Windows-1252 text of UTF-16 units up to the first NUL; what the code page lacks becomes "?".
std::string ToCp1252(const Units& units) {
  std::string text;
  text.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u == 0) break;
    if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ++i;
    const int byte = Utf16ToCp1252(u);
    text += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return text;
}

std::string KeyPathFrom(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return FoldRegistryName(path);
}

UserRegValue TextValue(const Units& units) {
  UserRegValue value;
  value.Text = ToCp1252(units);
  value.Type = value.Text.empty() ? UserRegValue::Kind::Empty : UserRegValue::Kind::Text;
  return value;
}

UserRegValue OfType(UserRegValue::Kind kind) {
  UserRegValue value;
  value.Type = kind;
  return value;
}

// A quoted text that must end the data: "..."
std::optional<Units> QuotedData(std::string_view data) {
  if (data.empty() || data.front() != '"') return std::nullopt;
  size_t pos = 1;
  std::optional<Units> units = DecodeUntil(data, pos, '"');
  if (!units || !TrimBlanks(data.substr(pos)).empty()) return std::nullopt;
  return units;
}

// Comma-separated hex bytes: "01,02,ff"; a trailing comma is allowed.
std::optional<std::vector<uint8_t>> HexBytes(std::string_view data) {
  std::vector<uint8_t> bytes;
  data = TrimBlanks(data);
  while (!data.empty()) {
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
  if (bytes->empty()) return OfType(UserRegValue::Kind::Empty);
  if (type != 1 && type != 2) return OfType(UserRegValue::Kind::WrongType);
  Units units;
  for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
    units += static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
  }
  return TextValue(units);
}

std::optional<UserRegValue> ParseData(std::string_view data) {
  data = TrimBlanks(data);
  if (!data.empty() && data.front() == '"') {
    std::optional<Units> units = QuotedData(data);
    if (!units) return std::nullopt;
    return TextValue(*units);
  }
  if (data.substr(0, 4) == "str(") {
    const size_t close = data.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view type = data.substr(4, close - 4);
    std::optional<Units> units = QuotedData(data.substr(close + 2));
    if (!units) return std::nullopt;
    if (type == "1" || type == "2") return TextValue(*units);
    return OfType(UserRegValue::Kind::WrongType);
  }
  if (data.substr(0, 6) == "dword:") return OfType(UserRegValue::Kind::WrongType);
  if (data.substr(0, 3) == "hex") return HexValue(data);
  return std::nullopt;
}

bool IsValueLine(std::string_view line) {
  return !line.empty() && (line.front() == '"' || line.front() == '@');
}

// The file's lines, with a value line that ends in "\" joined to the lines that continue it.
std::vector<std::string> LogicalLines(std::string_view content) {
  std::vector<std::string> lines;
  bool continuing = false;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = TrimBlanks(content.substr(start, end - start));
    start = end + 1;
    if (continuing) {
      lines.back().append(line);
    } else {
      lines.emplace_back(line);
    }
    std::string& last = lines.back();
    continuing = IsValueLine(last) && !last.empty() && last.back() == '\\';
    if (continuing) last.pop_back();
  }
  return lines;
}

}  // namespace

std::string FoldRegistryName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    const uint8_t b = static_cast<uint8_t>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
      c = static_cast<char>(b + 0x20);
    } else if (b == 0x8A || b == 0x8C || b == 0x8E) {
      c = static_cast<char>(b + 0x10);
    } else if (b == 0x9F) {
      c = static_cast<char>(0xFF);
    }
  }
  return folded;
}

UserRegistry UserRegistry::Parse(std::string_view content) {
  UserRegistry registry;
  Values* section = nullptr;
  for (const std::string& text : LogicalLines(content)) {
    const std::string_view line = text;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t pos = 1;
      std::optional<Units> name = DecodeUntil(line, pos, ']');
      section = nullptr;
      if (!name) continue;
      const std::string key = KeyPathFrom(ToCp1252(*name));
      if (key.empty()) continue;
      section = &registry.sections_[key];
      for (size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1)) {
        registry.keys_.insert(key.substr(0, cut));
      }
      registry.keys_.insert(key);
      continue;
    }
    if (!section || !IsValueLine(line)) continue;
    size_t pos = 1;
    std::string name;
    if (line.front() == '"') {
      std::optional<Units> units = DecodeUntil(line, pos, '"');
      if (!units) continue;
      name = FoldRegistryName(ToCp1252(*units));
    }
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != '=') continue;
    std::optional<UserRegValue> value = ParseData(line.substr(pos + 1));
    if (value) (*section)[name] = std::move(*value);
  }
  return registry;
}

bool UserRegistry::KeyExists(std::string_view path) const {
  const std::string key = KeyPathFrom(path);
  return key.empty() || keys_.count(key) != 0;
}

const UserRegValue* UserRegistry::FindValue(std::string_view key, std::string_view name) const {
  const auto section = sections_.find(KeyPathFrom(key));
  if (section == sections_.end()) return nullptr;
  const auto value = section->second.find(FoldRegistryName(name));
  return value == section->second.end() ? nullptr : &value->second;
}

}  // namespace tarnwick::platform
