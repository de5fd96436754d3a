#include "scan/texture_list.h"

#include <algorithm>

#include "platform/ascii.h"

namespace tarnwick {

void TextureList::Add(const std::string& name) {
  // Only the comparison decides sameness: where it parts names that differ only in letter case
  // (as some locales part I and i), the sort key is formed all the same.
  const auto [folded, first] = byFolded_.try_emplace(platform::AsciiLower(name), nullptr);
  if (!first && comparer_.Compare(name, *folded->second) == 0) return;
  const auto entry = byKey_.try_emplace(comparer_.SortKey(name), name).first;
  if (first) folded->second = &entry->second;
}

std::vector<const TextureList::Entry*> TextureList::Ascending() const {
  std::vector<const Entry*> entries;
  entries.reserve(byKey_.size());
  for (const Entry& entry : byKey_) entries.push_back(&entry);
  // Keys are distinct, so the order is total and the same on every run.
  std::sort(entries.begin(), entries.end(),
            [](const Entry* a, const Entry* b) { return a->first < b->first; });
  return entries;
}

void TextureList::WriteEntries(platform::TextFile& out) const {
  ForEach([&out](const std::string& name) {
    out.WriteName(name);
    out.WriteLine();
  });
}

void TextureList::Clear() {
  byFolded_ = {};
  byKey_ = {};
}

}  // namespace tarnwick
