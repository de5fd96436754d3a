#include "scan/texture_list.h"

namespace tarnwick {

void TextureList::Add(const std::string& name) {
  if (!handled_.insert(name).second) return;
  byKey_.try_emplace(comparer_.SortKey(name), name);
}

void TextureList::WriteEntries(platform::TextFile& out) const {
  ForEach([&out](const std::string& name) { out.WriteLine(name); });
}

void TextureList::Clear() {
  byKey_.clear();
  handled_.clear();
}

}  // namespace tarnwick
