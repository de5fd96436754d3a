#include "fuzz/tree_input.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

namespace tarnwick::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestPath = 255;
constexpr size_t kDeepest = 8;
constexpr uintmax_t kLongFileSize = uintmax_t{4} << 30;

bool IsKind(char c) {
  return c == 'f' || c == 'h' || c == 'd' || c == 'l';
}

// The parts of a relative path, or none when it breaks the rules.
std::optional<std::vector<std::string_view>> Parts(std::string_view path, bool folder) {
  if (folder && !path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path.size() > kLongestPath) return std::nullopt;
  std::vector<std::string_view> parts;
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != part.npos) {
      return std::nullopt;
    }
    parts.push_back(part);
    start = end + 1;
  }
  if (parts.size() > kDeepest) return std::nullopt;
  return parts;
}

// A link's target: relative, and no part of it climbs.
bool IsTargetWithin(std::string_view target) {
  if (target.empty() || target.size() > kLongestPath || target.front() == '/') return false;
  if (target.find('\0') != target.npos) return false;
  for (size_t start = 0; start <= target.size();) {
    const size_t end = std::min(target.find('/', start), target.size());
    if (target.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Where an entry goes, or nothing when it breaks the rules.
std::optional<fs::path> PlaceOf(const TreeEntry& entry, const fs::path& tree,
                                const fs::path& reports) {
  const auto parts = Parts(entry.Path, entry.Kind == EntryKind::Folder);
  if (!parts) return std::nullopt;
  if (parts->front() == "reports") {
    if (parts->size() != 2 || entry.Kind == EntryKind::LongFile ||
        EqualsIgnoringCase((*parts)[1], "tarnwick.journal")) {
      return std::nullopt;
    }
    return reports / std::string((*parts)[1]);
  }
  fs::path place = tree;
  for (const std::string_view part : *parts) place /= std::string(part);
  return place;
}

void MakeEntry(const TreeEntry& entry, const fs::path& place) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(place, error))) return;
  fs::create_directories(place.parent_path(), error);
  if (error) return;
  switch (entry.Kind) {
    case EntryKind::Folder:
      fs::create_directory(place, error);
      return;
    case EntryKind::Link:
      if (IsTargetWithin(entry.Body)) fs::create_symlink(entry.Body, place, error);
      return;
    case EntryKind::File:
    case EntryKind::LongFile: {
      std::ofstream out(place, std::ios::binary);
      out.write(entry.Body.data(), static_cast<std::streamsize>(entry.Body.size()));
      out.close();
      if (entry.Kind == EntryKind::LongFile && out) fs::resize_file(place, kLongFileSize, error);
      return;
    }
  }
}

}  // namespace

TreeInput TreeInput::Parse(std::string_view bytes) {
  TreeInput input;
  size_t at = bytes.find(kEntrySeparator);
  const std::string_view options = bytes.substr(0, at);
  if (!options.empty()) {
    const auto bits = static_cast<uint8_t>(options.front());
    input.EveryPath = (bits & 1) != 0;
    input.OtherRoot = (bits & 2) != 0;
    input.ToTheFolder = (bits & 4) != 0;
  }
  while (at != std::string_view::npos && input.Entries.size() < kMostEntries) {
    const size_t start = at + kEntrySeparator.size();
    at = bytes.find(kEntrySeparator, start);
    const std::string_view text = bytes.substr(start, at == bytes.npos ? bytes.npos : at - start);
    if (text.empty() || !IsKind(text.front())) continue;
    const size_t line = text.find('\n');
    TreeEntry entry;
    entry.Kind = static_cast<EntryKind>(text.front());
    entry.Path = std::string(text.substr(1, line == text.npos ? text.npos : line - 1));
    if (line != text.npos) entry.Body = std::string(text.substr(line + 1));
    input.Entries.push_back(std::move(entry));
  }
  return input;
}

std::string TreeInput::Bytes() const {
  std::string bytes(
      1, static_cast<char>((EveryPath ? 1 : 0) | (OtherRoot ? 2 : 0) | (ToTheFolder ? 4 : 0)));
  for (const TreeEntry& entry : Entries) {
    bytes += kEntrySeparator;
    bytes += static_cast<char>(entry.Kind);
    bytes += entry.Path;
    bytes += '\n';
    bytes += entry.Body;
  }
  return bytes;
}

bool TreeInput::Make(const fs::path& tree, const fs::path& reports) const {
  std::error_code error;
  for (const fs::path& folder : {tree, reports}) {
    fs::remove_all(folder, error);
    if (!fs::create_directories(folder, error)) return false;
  }
  for (const TreeEntry& entry : Entries) {
    if (const std::optional<fs::path> place = PlaceOf(entry, tree, reports)) {
      MakeEntry(entry, *place);
    }
  }
  return true;
}

}  // namespace tarnwick::fuzz
