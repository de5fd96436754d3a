#include "scan/texture_list.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "platform/ascii.h"
#include "scan/give_back.h"
#include "scan/write_in_pieces.h"

namespace tarnwick {

namespace {
uint64_t Packed(WalkPlace place) {
  return uint64_t{place.Block} << 32 | place.Index;
}
}  // namespace

uint64_t TextureList::HashOf(std::string_view text) {
  return SharedTexts<Spelling>::HashOf(text);
}

void TextureList::LowerLocked(Item& item, uint64_t hash, std::string_view name, uint64_t at) {
  if (at >= item.Held.Place.load(std::memory_order_relaxed)) return;
  // Met earlier in the walk than the spelling kept so far: this one is the first.
  if (NameOf(item) != name) {
    item.Held.Name = keys_.Keep(hash, name);
    item.Held.Length = static_cast<uint32_t>(name.size());
  }
  item.Held.Place.store(at, std::memory_order_relaxed);
}

void TextureList::AddAt(std::string_view name, std::string_view key, WalkPlace place) {
  Keep(name, key, place);
}

TextureList::Item* TextureList::Keep(std::string_view name, std::string_view key, WalkPlace place) {
  const uint64_t hash = HashOf(key);
  const uint64_t at = Packed(place);
  // Most spellings come after the one kept: nothing to change, and no lock.
  if (Item* item = keys_.Find(key, hash);
      item != nullptr && item->Held.Place.load(std::memory_order_relaxed) <= at) {
    return item;
  }
  const std::lock_guard<std::mutex> held(keys_.LockOf(hash));
  bool added = false;
  Item* item = keys_.FindOrAddLocked(
      key, hash,
      [&](Spelling& made) {
        made.Place.store(at, std::memory_order_relaxed);
        made.Name = keys_.Keep(hash, name);
        made.Length = static_cast<uint32_t>(name.size());
      },
      added);
  if (!added) LowerLocked(*item, hash, name, at);
  return item;
}

void TextureList::Add(std::string_view name) {
  // Only the comparison decides sameness: where it parts names that differ only in letter case
  // (as some locales part I and i), the sort key is formed all the same.
  folded_.assign(name);
  for (char& c : folded_) c = platform::AsciiLower(c);
  const uint64_t hash = HashOf(folded_);
  // The keys' table is another, so the slot stays where it is.
  TaggedTable::Slot& fold = byFold_.Probe(hash, [this](uint32_t f) {
    return std::string_view(foldPool_.data() + folds_[f].At, folds_[f].Length) == folded_;
  });
  if (fold.Index != 0 && comparer_.Compare(name, NameOf(*folds_[fold.Index - 1].Listed)) == 0) {
    return;
  }
  const Item* entry = Keep(name, comparer_.SortKey(name), next_);
  ++next_.Index;
  if (fold.Index != 0) return;
  folds_.push_back(
      {static_cast<uint32_t>(foldPool_.size()), static_cast<uint32_t>(folded_.size()), entry});
  foldPool_.insert(foldPool_.end(), folded_.begin(), folded_.end());
  byFold_.Take(fold, static_cast<uint32_t>(folds_.size() - 1), hash);
}

void TextureList::AddWithKey(std::string_view name, std::string_view key) {
  Keep(name, key, next_);
  ++next_.Index;
}

std::vector<const TextureList::Item*> TextureList::Ascending() const {
  // Each key's first 16 bytes beside it, as two words whose order is the bytes' order: most
  // comparisons end there, without reaching for the key itself.
  struct Keyed {
    uint64_t High = 0;
    uint64_t Low = 0;
    const Item* Entry = nullptr;
  };
  const auto word = [](std::string_view key, size_t at) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
      value = value << 8 | (at + i < key.size() ? static_cast<uint8_t>(key[at + i]) : 0u);
    }
    return value;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(keys_.Size());
  keys_.ForEach([&](const Item& item) {
    const std::string_view key = item.View();
    keyed.push_back({word(key, 0), word(key, 8), &item});
  });
  // Keys are distinct, so the order is total and the same on every run.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.High != b.High) return a.High < b.High;
    if (a.Low != b.Low) return a.Low < b.Low;
    return a.Entry->View() < b.Entry->View();
  });
  std::vector<const Item*> order;
  order.reserve(keyed.size());
  for (const Keyed& k : keyed) order.push_back(k.Entry);
  return order;
}

void TextureList::Order() {
  ordered_ = Ascending();
}

void TextureList::WriteEntries(platform::TextFile& out, Threads threads, Spin spin) const {
  const std::vector<const Item*> ascending =
      ordered_.size() == keys_.Size() ? std::vector<const Item*>() : Ascending();
  const std::vector<const Item*>& order = ascending.empty() ? ordered_ : ascending;
  WriteInPieces(out, order.size(), threads, spin, kPiece,
                [&order](size_t first, size_t end, std::string& text) {
                  platform::TextBuffer lines;
                  lines.Exchange(std::move(text));
                  for (size_t i = first; i < end; ++i) {
                    lines.WriteField(NameOf(*order[i]));
                    lines.WriteLine();
                  }
                  text = lines.Exchange({});
                });
}

void TextureList::Clear() {
  keys_.Clear();
  GiveBack(ordered_);
  GiveBack(foldPool_);
  GiveBack(folds_);
  byFold_.Clear();
  next_ = {0, 0};
}

}  // namespace tarnwick
