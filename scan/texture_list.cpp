#include "scan/texture_list.h"

#include <algorithm>

namespace tarnwick {

void TextureList::Add(const std::string& name) {
  byKey_.try_emplace(comparer_.SortKey(name), name);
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
  ForEach([&out](const std::string& name) { out.WriteLine(name); });
}

void TextureList::Clear() {
  byKey_ = {};
}

}  // namespace tarnwick
