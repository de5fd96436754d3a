#include "scan/texture_list.h"

#include <algorithm>
#include <functional>

#include "platform/ascii.h"
#include "scan/give_back.h"

namespace tarnwick {

namespace {
uint64_t HashOf(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}
}  // namespace

TextureList::Text TextureList::Store(std::string_view text) {
  const Text stored{static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(text.size())};
  pool_.insert(pool_.end(), text.begin(), text.end());
  return stored;
}

uint32_t TextureList::EntryOf(std::string_view key, std::string_view name) {
  const uint64_t hash = HashOf(key);
  TaggedTable::Slot& slot =
      byKey_.Probe(hash, [&](uint32_t entry) { return TextOf(entries_[entry].Key) == key; });
  if (slot.Index == 0) {
    entries_.push_back({Store(key), Store(name)});
    byKey_.Take(slot, static_cast<uint32_t>(entries_.size() - 1), hash);
  }
  return slot.Index - 1;
}

void TextureList::Add(std::string_view name) {
  // Only the comparison decides sameness: where it parts names that differ only in letter case
  // (as some locales part I and i), the sort key is formed all the same.
  folded_.assign(name);
  for (char& c : folded_) c = platform::AsciiLower(c);
  const uint64_t hash = HashOf(folded_);
  // EntryOf touches byKey_ only, so the slot stays where it is.
  TaggedTable::Slot& fold = byFold_.Probe(
      hash, [this](uint32_t entry) { return TextOf(folds_[entry].Folded) == folded_; });
  if (fold.Index != 0 &&
      comparer_.Compare(name, TextOf(entries_[folds_[fold.Index - 1].Entry].Name)) == 0) {
    return;
  }
  const uint32_t entry = EntryOf(comparer_.SortKey(name), name);
  if (fold.Index != 0) return;
  folds_.push_back({Store(folded_), entry});
  byFold_.Take(fold, static_cast<uint32_t>(folds_.size() - 1), hash);
}

void TextureList::AddWithKey(std::string_view name, std::string_view key) {
  EntryOf(key, name);
}

std::vector<uint32_t> TextureList::Ascending() const {
  std::vector<uint32_t> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Keys are distinct, so the order is total and the same on every run.
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    return TextOf(entries_[a].Key) < TextOf(entries_[b].Key);
  });
  return order;
}

void TextureList::WriteEntries(platform::TextFile& out) const {
  ForEach([&out](std::string_view name) {
    out.WriteField(name);
    out.WriteLine();
  });
}

void TextureList::Clear() {
  GiveBack(pool_);
  GiveBack(entries_);
  GiveBack(folds_);
  byKey_.Clear();
  byFold_.Clear();
}

}  // namespace tarnwick
