#include "scan/texture_list.h"

#include <algorithm>
#include <functional>

#include "platform/ascii.h"

namespace tarnwick {

namespace {
constexpr size_t kFirstSlots = 1024;

uint64_t HashOf(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}
uint32_t TagOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32);
}
}  // namespace

TextureList::Text TextureList::Store(std::string_view text) {
  const Text stored{static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(text.size())};
  pool_.insert(pool_.end(), text.begin(), text.end());
  return stored;
}

void TextureList::Grow(Table& table) {
  std::vector<Slot> old = std::move(table.Slots);
  table.Slots.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{});
  const size_t mask = table.Slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.Index == 0) continue;
    size_t at = slot.Tag & mask;
    while (table.Slots[at].Index != 0) at = (at + 1) & mask;
    table.Slots[at] = slot;
  }
}

template <class TextOfIndex>
TextureList::Slot& TextureList::Probe(Table& table, uint64_t hash, std::string_view text,
                                      TextOfIndex&& textOf) {
  if (2 * (table.Used + 1) > table.Slots.size()) Grow(table);
  const size_t mask = table.Slots.size() - 1;
  const uint32_t tag = TagOf(hash);
  for (size_t at = tag & mask;; at = (at + 1) & mask) {
    Slot& slot = table.Slots[at];
    if (slot.Index == 0 || (slot.Tag == tag && textOf(slot.Index - 1) == text)) return slot;
  }
}

uint32_t TextureList::EntryOf(std::string_view key, std::string_view name) {
  const uint64_t hash = HashOf(key);
  Slot& slot =
      Probe(byKey_, hash, key, [this](uint32_t entry) { return TextOf(entries_[entry].Key); });
  if (slot.Index == 0) {
    entries_.push_back({Store(key), Store(name)});
    slot = {static_cast<uint32_t>(entries_.size()), TagOf(hash)};
    ++byKey_.Used;
  }
  return slot.Index - 1;
}

void TextureList::Add(std::string_view name) {
  // Only the comparison decides sameness: where it parts names that differ only in letter case
  // (as some locales part I and i), the sort key is formed all the same.
  folded_.assign(name);
  for (char& c : folded_) c = platform::AsciiLower(c);
  const uint64_t hash = HashOf(folded_);
  const auto foldText = [this](uint32_t fold) { return TextOf(folds_[fold].Folded); };
  // EntryOf touches byKey_ only, so the slot stays where it is.
  Slot& fold = Probe(byFold_, hash, folded_, foldText);
  if (fold.Index != 0 &&
      comparer_.Compare(name, TextOf(entries_[folds_[fold.Index - 1].Entry].Name)) == 0) {
    return;
  }
  const uint32_t entry = EntryOf(comparer_.SortKey(name), name);
  if (fold.Index != 0) return;
  folds_.push_back({Store(folded_), entry});
  fold = {static_cast<uint32_t>(folds_.size()), TagOf(hash)};
  ++byFold_.Used;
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
    out.WriteName(name);
    out.WriteLine();
  });
}

void TextureList::Clear() {
  pool_ = {};
  entries_ = {};
  folds_ = {};
  byKey_ = {};
  byFold_ = {};
}

}  // namespace tarnwick
