#include "platform/user_reg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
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

// Hands each UTF-16 unit of the text from pos up to the first unescaped terminator to unit; pos
// ends just past the terminator. False when the terminator is missing.
template <class UnitSink>
bool DecodeUntil(std::string_view s, size_t& pos, char terminator, UnitSink&& unit) {
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == terminator) {
      ++pos;
      return true;
    }
    if (c == '\\') {
      ++pos;
      unit(DecodeEscape(s, pos));
    } else if (static_cast<uint8_t>(c) < 0x80) {
      ++pos;
      unit(static_cast<char16_t>(c));
    } else {
      unit(DecodeRaw(s, pos));
    }
  }
  return false;
}

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Turns UTF-16 units, one at a time, into Windows-1252 bytes up to the first NUL; what the code
// page lacks becomes "?", a surrogate pair a single "?".
class Cp1252Writer {
 public:
  template <class ByteSink>
  void Put(char16_t unit, ByteSink&& byte) {
    if (ended_) return;
    if (afterHigh_) {
      afterHigh_ = false;
      if (IsLowSurrogate(unit)) return;
    }
    if (unit == 0) {
      ended_ = true;
      return;
    }
    afterHigh_ = IsHighSurrogate(unit);
    const int code = Utf16ToCp1252(unit);
    byte(code < 0 ? '?' : static_cast<char>(code));
  }

 private:
  bool ended_ = false;
  bool afterHigh_ = false;
};

std::string ToCp1252(const Units& units) {
  std::string text;
  text.reserve(units.size());
  Cp1252Writer writer;
  for (const char16_t unit : units) writer.Put(unit, [&](char c) { text += c; });
  return text;
}

char FoldRegistryByte(char c) {
  const uint8_t b = static_cast<uint8_t>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
    return static_cast<char>(b + 0x20);
  }
  if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 0x10);
  if (b == 0x9F) return static_cast<char>(0xFF);
  return c;
}

// Compares a Windows-1252 text, fed one byte at a time, with a folded text, without keeping it.
class FoldedMatch {
 public:
  explicit FoldedMatch(std::string_view wanted) : wanted_(wanted) {}

  void Feed(char c) {
    if (state_ != State::Prefix) return;
    if (matched_ == wanted_.size()) {
      state_ = c == '\\' ? State::ContinuesWithSeparator : State::Other;
    } else if (FoldRegistryByte(c) == wanted_[matched_]) {
      ++matched_;
    } else {
      state_ = State::Other;
    }
  }
  bool Equal() const { return state_ == State::Prefix && matched_ == wanted_.size(); }
  // The text is the wanted one followed by a backslash and more.
  bool ContinuesWithSeparator() const { return state_ == State::ContinuesWithSeparator; }

 private:
  enum class State { Prefix, ContinuesWithSeparator, Other };
  std::string_view wanted_;
  size_t matched_ = 0;
  State state_ = State::Prefix;
};

std::string KeyPathFrom(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return FoldRegistryName(path);
}

UserRegValue TextValue(std::string text) {
  UserRegValue value;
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
  return TextValue(ToCp1252(units));
}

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
    std::optional<std::string> text = QuotedData(data.substr(close + 2));
    if (!text) return std::nullopt;
    if (type == "1" || type == "2") return TextValue(std::move(*text));
    return OfType(UserRegValue::Kind::WrongType);
  }
  if (data.substr(0, 6) == "dword:") return OfType(UserRegValue::Kind::WrongType);
  if (data.substr(0, 3) == "hex") return HexValue(data);
  return std::nullopt;
}

bool IsValueLine(std::string_view line) {
  return !line.empty() && (line.front() == '"' || line.front() == '@');
}

constexpr size_t kSmallLine = 1024 * 1024;

// The logical lines of a hive, read chunk by chunk: each line trimmed of blanks, a value line
// that ends in "\\" joined to the lines that continue it. Empty lines are passed over.
class LineReader {
 public:
  // chunk: the buffer for the hive's bytes, kept from one read of the hive to the next.
  LineReader(HiveSource& source, std::vector<char>& chunk) : source_(source), chunk_(chunk) {
    chunk_.resize(kChunkSize);
  }

  // False at the end of the hive or when it cannot be read (Failed).
  bool Next(std::string& line) {
    line.clear();
    SkipWhile([](char c) { return IsBlank(c) || c == '\n'; });
    if (!AppendLine(line)) return false;
    while (IsValueLine(line) && line.back() == '\\') {
      line.pop_back();
      SkipWhile(IsBlank);
      if (!AppendLine(line)) break;  // a continuation that the hive never delivers
    }
    return true;
  }
  bool Failed() const { return failed_; }

 private:
  static constexpr size_t kChunkSize = 64 * 1024;

  bool Available() {
    if (pos_ < end_) return true;
    if (failed_ || ended_) return false;
    const int64_t got = source_.Read(chunk_.data(), chunk_.size());
    if (got < 0) failed_ = true;
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(got);
    return true;
  }

  template <class Predicate>
  void SkipWhile(Predicate&& skip) {
    while (Available() && skip(chunk_[pos_])) ++pos_;
  }

  // Appends the rest of the physical line, without its blanks at the end; false when nothing at
  // all was left of the hive.
  bool AppendLine(std::string& line) {
    if (!Available()) return false;
    while (Available()) {
      const char* start = chunk_.data() + pos_;
      const void* newline = std::memchr(start, '\n', end_ - pos_);
      const size_t length = newline ? static_cast<const char*>(newline) - start : end_ - pos_;
      Reserve(line, line.size() + length);
      line.append(start, length);
      pos_ += length;
      if (newline) {
        ++pos_;
        break;
      }
    }
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    return !failed_;
  }

  // A line that outgrows a small buffer gets room for the whole hive at once: doubling would copy
  // it again and again and hold the old buffer beside the new one. Pages are only taken as the
  // line fills them.
  void Reserve(std::string& line, size_t size) {
    if (size <= line.capacity() || size <= kSmallLine) return;
    line.reserve(std::max(size, static_cast<size_t>(std::max<int64_t>(source_.Size(), 0))));
  }

  HiveSource& source_;
  std::vector<char>& chunk_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// A line buffer that grew past this is let go after a lookup rather than held for the registry's
// life.
void ReleaseLongLine(std::string& line) {
  if (line.capacity() > kSmallLine) std::string().swap(line);
}

enum class SectionMatch { None, Same, Below };

// How the section header in line names a key against a folded key path: the key itself, one below
// it, or neither. The header's leading and trailing backslashes are dropped; a header without its
// closing bracket, or with an empty path, names no key.
SectionMatch MatchSection(std::string_view line, std::string_view wantedKey) {
  FoldedMatch match(wantedKey);
  Cp1252Writer writer;
  bool started = false;
  size_t pendingSeparators = 0;  // fed only once a name follows them
  const auto byte = [&](char c) {
    if (c == '\\') {
      pendingSeparators += started ? 1 : 0;
      return;
    }
    started = true;
    for (; pendingSeparators > 0; --pendingSeparators) match.Feed('\\');
    match.Feed(c);
  };
  size_t pos = 1;
  if (!DecodeUntil(line, pos, ']', [&](char16_t unit) { writer.Put(unit, byte); }) || !started) {
    return SectionMatch::None;
  }
  if (match.Equal()) return SectionMatch::Same;
  return match.ContinuesWithSeparator() ? SectionMatch::Below : SectionMatch::None;
}

// The data of a value line that names the value wantedName (folded); empty when the line names
// another value or cannot be read.
std::optional<std::string_view> DataOfValue(std::string_view line, std::string_view wantedName) {
  size_t pos = 1;
  if (line.front() == '"') {
    FoldedMatch match(wantedName);
    Cp1252Writer writer;
    const auto byte = [&](char c) { match.Feed(c); };
    if (!DecodeUntil(line, pos, '"', [&](char16_t unit) { writer.Put(unit, byte); })) {
      return std::nullopt;
    }
    if (!match.Equal()) return std::nullopt;
  } else if (!wantedName.empty()) {
    return std::nullopt;  // @ is the default value, named ""
  }
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  return line.substr(pos + 1);
}

bool IsComment(std::string_view line) {
  return line.front() == ';' || line.front() == '#';
}

class TextSource : public HiveSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  bool Restart() override {
    pos_ = 0;
    return true;
  }
  int64_t Size() const override { return static_cast<int64_t>(text_.size()); }
  int64_t Read(char* dst, size_t count) override {
    const size_t n = std::min(count, text_.size() - pos_);
    std::memcpy(dst, text_.data() + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  std::string text_;
  size_t pos_ = 0;
};

}  // namespace

std::string FoldRegistryName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldRegistryByte(c);
  return folded;
}

UserRegistry::UserRegistry(std::unique_ptr<HiveSource> source) : source_(std::move(source)) {}

UserRegistry UserRegistry::FromText(std::string text) {
  return UserRegistry(std::make_unique<TextSource>(std::move(text)));
}

bool UserRegistry::KeyExists(std::string_view path) {
  const std::string key = KeyPathFrom(path);
  if (!source_->Restart()) return false;
  LineReader reader(*source_, chunk_);
  bool found = key.empty();
  while (reader.Next(line_)) {
    if (!found && line_.front() == '[') found = MatchSection(line_, key) != SectionMatch::None;
  }
  ReleaseLongLine(line_);
  return found && !reader.Failed();
}

std::optional<UserRegValue> UserRegistry::FindValue(std::string_view key, std::string_view name) {
  const std::string wantedKey = KeyPathFrom(key);
  const std::string wantedName = FoldRegistryName(name);
  if (!source_->Restart()) return std::nullopt;
  LineReader reader(*source_, chunk_);
  std::optional<UserRegValue> found;
  bool inKey = false;
  while (reader.Next(line_)) {
    const std::string_view line = line_;
    if (IsComment(line)) continue;
    if (line.front() == '[') {
      inKey = MatchSection(line, wantedKey) == SectionMatch::Same;
      continue;
    }
    if (!inKey || !IsValueLine(line)) continue;
    const std::optional<std::string_view> data = DataOfValue(line, wantedName);
    if (!data) continue;
    if (std::optional<UserRegValue> value = ParseData(*data)) found = std::move(value);
  }
  ReleaseLongLine(line_);
  if (reader.Failed()) return std::nullopt;
  return found;
}

}  // namespace tarnwick::platform
