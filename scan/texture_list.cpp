#include "scan/texture_list.h"

namespace tarnwick {

void TextureList::Add(const std::string& name) {
  byKey_.try_emplace(comparer_.SortKey(name), name);
}

void TextureList::WriteEntries(platform::TextFile& out) const {
  ForEach([&out](const std::string& name) { out.WriteLine(name); });
}

void TextureList::Clear() {
  byKey_.clear();
}

}  // namespace tarnwick
