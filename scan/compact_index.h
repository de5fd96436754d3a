#pragma once
// An open-addressing index of a large table's items by hash, four bytes a slot: the item's number
// + 1 in the high 24 bits (0 for a free slot) and 8 bits of its hash, the tag, which a probe
// compares before it reads an item, so that one probe in 256 reads an item that is not the one.
// At most three quarters full. The slot's place comes from other bits of the hash than the tag;
// growing re-places every item, whose hash its owner gives again. For tables of up to 2^24 - 1
// items, which is as many as memory holds of the scan's entries; the items live with the owner.

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "scan/give_back.h"

namespace tarnwick {

class CompactIndex {
 public:
  static constexpr uint32_t kMostItems = (1u << 24) - 2;

  // The item with this hash for which matches(item) holds, or none.
  template <class Matches>
  std::optional<uint32_t> Find(uint64_t hash, Matches&& matches) const {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = TagOf(hash);
    for (size_t at = PlaceOf(hash) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == 0) return std::nullopt;
      if ((slot & 0xFF) == tag && matches((slot >> 8) - 1)) return (slot >> 8) - 1;
    }
  }

  // The item with this hash for which matches(item) holds; when there is none, item added takes
  // its place (added is then set), the index growing first where it must: hashOf(item) gives each
  // item's hash again. Throws std::bad_alloc beyond kMostItems.
  template <class Matches, class HashOf>
  uint32_t FindOrAdd(uint64_t hash, Matches&& matches, uint32_t item, HashOf&& hashOf,
                     bool& added) {
    if (4 * (used_ + 1) > 3 * slots_.size()) Grow(hashOf);
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = TagOf(hash);
    for (size_t at = PlaceOf(hash) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == 0) {
        if (item > kMostItems) throw std::bad_alloc();
        slots_[at] = (item + 1) << 8 | tag;
        ++used_;
        added = true;
        return item;
      }
      if ((slot & 0xFF) == tag && matches((slot >> 8) - 1)) {
        added = false;
        return (slot >> 8) - 1;
      }
    }
  }

  void Clear() {
    GiveBack(slots_);
    used_ = 0;
  }

 private:
  static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash & 0xFF); }
  static size_t PlaceOf(uint64_t hash) { return static_cast<size_t>(hash >> 32); }

  template <class HashOf>
  void Grow(HashOf&& hashOf) {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), 0);
    const size_t mask = slots_.size() - 1;
    for (const uint32_t slot : old) {
      if (slot == 0) continue;
      size_t at = PlaceOf(hashOf((slot >> 8) - 1)) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  static constexpr size_t kFirstSlots = 64;
  std::vector<uint32_t> slots_;
  size_t used_ = 0;
};

}  // namespace tarnwick
