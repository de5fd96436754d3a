#pragma once
// The open-addressing index of the scan's tables (presence answers, GUID tally, texture list):
// slots that hold an item's index + 1 (0 for a free slot) and the high half of its 64-bit hash,
// the tag, which also places it. A probe reads an item only when the tags agree, so most probes
// touch no item at all; the table grows without reading any. At most half full, so that a probe
// ends soon, unless its owner, whose table is large and probed seldom, lets it fill up to three
// quarters (Fill::Dense). The items themselves live with the owner.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "scan/give_back.h"
namespace tarnwick {

class TaggedTable {
 public:
  struct Slot {
    uint32_t Index = 0;  // item + 1; 0: free
    uint32_t Tag = 0;
  };

  enum class Fill { Half, Dense };
  explicit TaggedTable(Fill fill = Fill::Half) : dense_(fill == Fill::Dense) {}

  static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

  bool Empty() const { return slots_.empty(); }

  // The slot of the item with this hash for which matches(item) holds, or the free slot where
  // it would go in. A slot given back stays where it is until the next Take or Probe.
  template <class Matches>
  Slot& Probe(uint64_t hash, Matches&& matches) {
    if ((dense_ ? 4 * (used_ + 1) > 3 * slots_.size() : 2 * (used_ + 1) > slots_.size())) Grow();
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = TagOf(hash);
    for (size_t at = tag & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.Index == 0 || (slot.Tag == tag && matches(slot.Index - 1))) return slot;
    }
  }
  // The item with this hash for which matches(item) holds, or none; changes nothing.
  template <class Matches>
  std::optional<uint32_t> Find(uint64_t hash, Matches&& matches) const {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = TagOf(hash);
    for (size_t at = tag & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.Index == 0) return std::nullopt;
      if (slot.Tag == tag && matches(slot.Index - 1)) return slot.Index - 1;
    }
  }
  // Fills the free slot that Probe gave with item.
  void Take(Slot& slot, uint32_t item, uint64_t hash) {
    slot = {item + 1, TagOf(hash)};
    ++used_;
  }
  // Frees every slot and keeps their memory.
  void Forget() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
  }
  void Clear() {
    GiveBack(slots_);
    used_ = 0;
  }

 private:
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.Index == 0) continue;
      size_t at = slot.Tag & mask;
      while (slots_[at].Index != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  static constexpr size_t kFirstSlots = 256;
  std::vector<Slot> slots_;
  size_t used_ = 0;
  bool dense_ = false;
};

}  // namespace tarnwick
