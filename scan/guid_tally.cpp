#include "scan/guid_tally.h"

namespace tarnwick {

namespace {

// GUID texts hold only hexadecimal digits, braces and hyphens, so folding ASCII letters makes the
// case-insensitive match an exact one.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

uint32_t GuidTally::PathIndex(const std::string& path) {
  if (paths_.empty() || paths_.back() != path) paths_.push_back(path);
  return static_cast<uint32_t>(paths_.size() - 1);
}

void GuidTally::Add(const std::string& guid, const std::string& path) {
  const uint32_t pathIndex = PathIndex(path);
  const auto [found, added] = index_.try_emplace(UpperAscii(guid), entries_.size());
  if (added) entries_.push_back({guid, {}});
  entries_[found->second].Paths.push_back(pathIndex);
}

template <class Append>
void GuidTally::FormEntry(const Entry& entry, Append&& append) const {
  append(entry.Guid);
  append(",");
  append(std::to_string(entry.Paths.size()));
  append(",");
  for (size_t i = 0; i < entry.Paths.size(); ++i) {
    if (i != 0) append(";");
    append(paths_[entry.Paths[i]]);
  }
}

std::string GuidTally::EntryText(size_t index) const {
  std::string text;
  FormEntry(entries_.at(index), [&text](std::string_view part) { text += part; });
  return text;
}

void GuidTally::WriteEntries(platform::TextFile& out) const {
  // Written piece by piece: an entry of a GUID met a million times is never built whole.
  for (const Entry& entry : entries_) {
    FormEntry(entry, [&out](std::string_view part) { out.Write(part); });
    out.WriteLine();
  }
}

void GuidTally::Clear() {
  entries_.clear();
  index_.clear();
  paths_.clear();
}

}  // namespace tarnwick
