/*
 * Turns a byte string into a folder tree on disk. TreeInput::Parse cuts the bytes into options and
 * entries without judging the paths, PlaceEntries drops the entries that break the rules or clash
 * and adds the folders the others need, and TreeMaker::Make brings the disk to that set of places.
 * TreeMaker records in made_ what it has put there, so that a further Make touches only the
 * differences. Places under reports/ go to a root of their own.
 */
#include "fuzz/tree_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

namespace tarnwick::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestPath = 255;
constexpr size_t kDeepest = 8;
// 4,294,967,296 bytes, one more than 32 bits can hold; the shift is done in uintmax_t because it
// would overflow an int.
constexpr uintmax_t kLongFileSize = uintmax_t{4} << 30;
constexpr std::string_view kReportsPrefix = "reports/";

// Parse asks this before it casts the byte to EntryKind, so no other letter becomes a kind.
bool IsKind(char c) {
  return c == 'f' || c == 'h' || c == 'd' || c == 'l';
}

// The parts of a relative path, or none when it breaks the rules.
std::optional<std::vector<std::string_view>> Parts(std::string_view path, bool folder) {
  // One trailing slash is allowed, for folders alone: "a/" is "a", but "a//" still ends in an
  // empty part and is refused.
  if (folder && !path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path.size() > kLongestPath) return std::nullopt;
  std::vector<std::string_view> parts;
  // The bound is <= so that a path ending in '/' yields a last, empty part and is refused; after
  // the last part, start is size + 1 and the loop ends.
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
  // Looser than Parts: "." and empty parts pass, and only a part that is exactly ".." counts as
  // climbing, so "..a" passes and "a/../b" does not.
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
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The place of an entry, or none when it breaks the rules.
std::optional<std::string> PlaceOf(const TreeEntry& entry,
                                   const std::vector<std::string_view>& parts) {
  // Under reports an entry lies directly in the folder: "reports" alone and "reports/a/b" are
  // refused. The journal's name is refused in any letter case.
  if (parts.front() == "reports") {
    if (parts.size() != 2 || entry.Kind == EntryKind::LongFile ||
        EqualsIgnoringCase(parts[1], "tarnwick.journal")) {
      return std::nullopt;
    }
  }
  if (entry.Kind == EntryKind::Link && !IsTargetWithin(entry.Body)) return std::nullopt;
  // Joined anew from the parts, a folder given as "a/" and one given as "a" share one key, which
  // the duplicate check relies on.
  std::string place;
  for (const std::string_view part : parts) {
    if (!place.empty()) place += '/';
    place += part;
  }
  return place;
}

bool WriteWhole(const fs::path& path, const std::string& body) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
  // The file is closed even after a short write, and a failed close counts as a failure because
  // buffered bytes may be written only then.
  return std::fclose(file) == 0 && written;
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
    input.Paged = (bits & 8) != 0;
  }
  while (at != std::string_view::npos && input.Entries.size() < kMostEntries) {
    const size_t start = at + kEntrySeparator.size();
    at = bytes.find(kEntrySeparator, start);
    const std::string_view text = bytes.substr(start, at == bytes.npos ? bytes.npos : at - start);
    // A skipped entry does not count towards kMostEntries.
    if (text.empty() || !IsKind(text.front())) continue;
    const size_t line = text.find('\n');
    TreeEntry entry;
    entry.Kind = static_cast<EntryKind>(text.front());
    // "fa/b\nxyz" has its line end at 4, so the path is the 3 characters "a/b" and the body "xyz".
    // Without a line end the rest is all path and the body stays empty.
    entry.Path = std::string(text.substr(1, line == text.npos ? text.npos : line - 1));
    if (line != text.npos) entry.Body = std::string(text.substr(line + 1));
    input.Entries.push_back(std::move(entry));
  }
  return input;
}

// Parse gives the same entries back only if no path holds a line end and no field holds the
// separator.
std::string TreeInput::Bytes() const {
  std::string bytes(1, static_cast<char>((EveryPath ? 1 : 0) | (OtherRoot ? 2 : 0) |
                                         (ToTheFolder ? 4 : 0) | (Paged ? 8 : 0)));
  for (const TreeEntry& entry : Entries) {
    bytes += kEntrySeparator;
    bytes += static_cast<char>(entry.Kind);
    bytes += entry.Path;
    bytes += '\n';
    bytes += entry.Body;
  }
  return bytes;
}

// The first entry to claim a place keeps it. Outside reports/, each folder on the way to a place
// is itself in the result, which Make relies on.
Placed PlaceEntries(const TreeInput& input) {
  Placed placed;
  size_t treeFolders = 0;
  for (const TreeEntry& entry : input.Entries) {
    const auto parts = Parts(entry.Path, entry.Kind == EntryKind::Folder);
    if (!parts) continue;
    const std::optional<std::string> place = PlaceOf(entry, *parts);
    if (!place || placed.count(*place) != 0) continue;
    // Every folder of the path is one, or is made one.
    bool blocked = false;
    std::vector<std::string> folders;
    for (size_t end = place->find('/'); end != std::string::npos; end = place->find('/', end + 1)) {
      std::string folder = place->substr(0, end);
      const auto taken = placed.find(folder);
      // A link blocks as a file does, so no place lies beyond a link.
      if (taken != placed.end() && taken->second.Kind != EntryKind::Folder) blocked = true;
      folders.push_back(std::move(folder));
    }
    if (blocked) continue;
    // The report folder is there already.
    if (place->starts_with(kReportsPrefix)) folders.clear();
    if (entry.Kind == EntryKind::Folder && !place->starts_with(kReportsPrefix)) {
      folders.push_back(*place);
    }
    const auto isNew = [&placed](const std::string& folder) { return placed.count(folder) == 0; };
    const auto added = static_cast<size_t>(std::count_if(folders.begin(), folders.end(), isNew));
    // Checked before anything is added, so a refused entry leaves none of its folders behind.
    if (treeFolders + added > kMostFolders) continue;
    treeFolders += added;
    for (std::string& folder : folders) placed.emplace(std::move(folder), PlacedEntry{});
    // For a folder of the tree this changes nothing, as the loop above has added it; a folder
    // under reports/ is added here.
    placed.emplace(*place,
                   PlacedEntry{entry.Kind, entry.Kind == EntryKind::Folder ? "" : entry.Body});
  }
  return placed;
}

TreeMaker::TreeMaker(fs::path tree, fs::path reports)
    : tree_(std::move(tree)), reports_(std::move(reports)) {}

fs::path TreeMaker::PathOf(const std::string& place) const {
  if (place.starts_with(kReportsPrefix)) return reports_ / place.substr(kReportsPrefix.size());
  return tree_ / place;
}

bool TreeMaker::Reset() {
  std::error_code error;
  made_.clear();
  for (const fs::path& folder : {tree_, reports_}) {
    fs::remove_all(folder, error);
    // create_directories also returns false when the folder still exists, so a failed removal is
    // noticed here.
    if (!fs::create_directories(folder, error)) return false;
  }
  known_ = true;
  reportsChanged_ = false;
  return true;
}

bool TreeMaker::MakePlace(const std::string& place, const PlacedEntry& entry) {
  const fs::path path = PathOf(place);
  std::error_code error;
  switch (entry.Kind) {
    case EntryKind::Folder:
      return fs::create_directory(path, error);
    case EntryKind::Link:
      fs::create_symlink(entry.Body, path, error);
      return !error;
    case EntryKind::File:
      return WriteWhole(path, entry.Body);
    case EntryKind::LongFile:
      if (!WriteWhole(path, entry.Body)) return false;
      // WriteWhole has cut the file to its body, so everything from there to the new length reads
      // as zeros.
      fs::resize_file(path, kLongFileSize, error);
      return !error;
  }
  return false;
}

bool TreeMaker::Make(const Placed& places) {
  if (!known_ && !Reset()) return false;
  std::error_code error;
  // The report folder's contents no longer match made_, so it is emptied and its records dropped;
  // the second loop makes its places again. If this fails, the flag stays set for the next call.
  if (reportsChanged_) {
    fs::remove_all(reports_, error);
    if (!fs::create_directories(reports_, error)) return false;
    std::erase_if(made_, [](const auto& made) { return made.first.starts_with(kReportsPrefix); });
    reportsChanged_ = false;
  }
  // What goes or changes its kind or target goes, a place's contents before the place.
  for (auto made = made_.rbegin(); made != made_.rend();) {
    const auto wanted = places.find(made->first);
    const bool stays =
        wanted != places.end() && wanted->second.Kind == made->second.Kind &&
        (made->second.Kind != EntryKind::Link || wanted->second.Body == made->second.Body);
    if (stays) {
      ++made;
      continue;
    }
    fs::remove_all(PathOf(made->first), error);
    // next(made).base() points at the same element as made. With a, b, c and made at c, erase
    // returns the end, and the reverse iterator built from it stands at b.
    made = std::make_reverse_iterator(made_.erase(std::next(made).base()));
  }
  // What is new is made, a folder before its contents; a file whose bytes differ is written anew.
  for (const auto& [place, entry] : places) {
    const auto made = made_.find(place);
    if (made != made_.end()) {
      if (made->second.Body == entry.Body) continue;
      made_.erase(made);
    }
    // A place that cannot be made is left out of made_ and does not fail the call; the next Make
    // that wants it tries again.
    if (MakePlace(place, entry)) made_.emplace(place, entry);
  }
  return true;
}

}  // namespace tarnwick::fuzz
