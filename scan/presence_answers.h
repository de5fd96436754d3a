#pragma once
// The presence answers of the texture lookup, by texture spelling. Built for a million lookups
// over a hundred thousand spellings, which mostly miss the processor's cache: a lookup touches
// one slot and one 64-byte record, and spellings met since the last ClearRecentSpellings are found
// in a small table that stays in the cache.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "scan/tagged_table.h"

namespace tarnwick {

// What the presence tests gave for one spelling, and whether it may be looked up at all.
struct PresenceAnswer {
  uint32_t LocalEpoch = 0;  // 0: not tested yet
  uint32_t GlobalEpoch = 0;
  // Of the same-stem test of a missing name: the epochs it was asked in, and its answer.
  uint32_t StemLocalEpoch = 0;
  uint32_t StemGlobalEpoch = 0;
  bool FoundLocally = false;
  bool FoundGlobally = false;
  bool Plain = false;
  bool SameStem = false;
};

class PresenceAnswers {
 public:
  // The state of text; added tells whether text was new, its state then default.
  // The reference holds until the next Find.
  PresenceAnswer& Find(std::string_view text, bool& added);
  // Starts a new neighbourhood: the spellings met so far are found in the whole table only.
  void ClearRecentSpellings();
  // Forgets every spelling and keeps the memory, for the next ones.
  void Forget();
  size_t Size() const { return records_.size(); }
  void Clear();

 private:
  static constexpr size_t kInlineText = 40;
  struct alignas(64) Record {
    uint64_t Hash = 0;
    PresenceAnswer State;
    uint32_t Length = 0;
    // The text itself when it fits, else the index of its string in long_.
    std::array<char, kInlineText> Text{};
  };
  bool Matches(const Record& record, uint64_t hash, std::string_view text) const;

  std::vector<Record> records_;  // one step from a slot to its record
  std::deque<std::string> long_;
  TaggedTable all_;
  TaggedTable near_;
};

}  // namespace tarnwick
