#include "platform/user_reg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/user_reg_text.h"

namespace tarnwick::platform {

namespace {

using user_reg::Cp1252Writer;
using user_reg::DecodeUntil;
using user_reg::FoldRegistryByte;
using user_reg::IsBlank;
using user_reg::ParseData;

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
