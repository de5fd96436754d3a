/*
 * Gathers occurrences of GUIDs into a sharded hash table with one entry per distinct GUID, kept at
 * its lowest place (block, then index), and lists those entries in place order. Occurrences come
 * singly through Add or in bulk from logs, which split them by the same hash, so that a log's
 * shard feeds the table's shard of the same number. Order then fills order_ and also sorts the
 * further occurrences by entry, which an unweighted table's counts search. Counts of repeated
 * GUIDs are therefore asked after Order, with nothing added in between.
 */
#include "scan/guid_places.h"

#include <algorithm>
#include <utility>

#include "scan/give_back.h"
#include "scan/on_threads.h"

namespace tarnwick {

void GuidLog::Add(const GuidDigits& digits, WalkPlace place, uint64_t count) {
  shards_[GuidPlaces::ShardOf(HashDigits(digits))].push_back(
      {digits, place.Block, place.Index, count});
  ++size_;
}

void GuidPlaces::AddEntry(Shard& shard, uint64_t hash, const Entry& added, uint64_t weight) const {
  bool isNew = false;
  const uint32_t number = shard.Slots.FindOrAdd(
      hash, [&](uint32_t entry) { return SameDigits(shard.Entries[entry].Digits, added.Digits); },
      static_cast<uint32_t>(shard.Entries.size()),
      [&shard](uint32_t entry) { return HashDigits(shard.Entries[entry].Digits); }, isNew);
  // A new GUID takes the next entry number. Weights grows in step with Entries, so one number
  // indexes both.
  if (isNew) {
    shard.Entries.push_back(added);
    if (weighted_) shard.Weights.push_back(weight);
    return;
  }
  Entry& entry = shard.Entries[number];
  if (weighted_) shard.Weights[number] += weight;
  // The entry keeps the lowest place; the other one's block goes with the further ones.
  uint32_t further = added.Block;
  // The flag shares a word with the index, so it is masked off before places are compared. An
  // entry at block 5, index 2 that meets block 3, index 7 moves to the latter, and Further
  // receives block 5.
  if (Place{added.Block, added.Index & ~kFurtherMet} <
      Place{entry.Block, entry.Index & ~kFurtherMet}) {
    further = entry.Block;
    entry.Block = added.Block;
    entry.Index = added.Index;
  }
  // Set after the move above, which would otherwise lose the flag along with the old index.
  entry.Index |= kFurtherMet;
  shard.Further.push_back({number, further});
}

// Takes no lock, unlike TakeShard, so it must not overlap with another call that uses the same
// shard.
void GuidPlaces::Add(const GuidDigits& digits, Place place, uint64_t count) {
  const uint64_t hash = HashDigits(digits);
  AddEntry(shards_[ShardOf(hash)], hash, {digits, place.Block, place.Index}, count);
}

// The lock is taken once for the whole batch. The emptied vector keeps its capacity for the log's
// next occurrences.
void GuidPlaces::TakeShard(Shard& shard, std::vector<GuidLog::Occurrence>& occurrences) {
  if (occurrences.empty()) return;
  const std::lock_guard<std::mutex> held(shard.Lock);
  for (const GuidLog::Occurrence& o : occurrences) {
    AddEntry(shard, HashDigits(o.Digits), {o.Digits, o.Block, o.Index}, o.Count);
  }
  occurrences.clear();
}

void GuidPlaces::Take(GuidLog& log) {
  for (size_t s = 0; s < shards_.size(); ++s) TakeShard(shards_[s], log.shards_[s]);
  log.size_ = 0;
}

// Each task handles one shard number across all the logs, so no two tasks touch the same table
// shard or log vector. The logs' sizes span the shards and are reset outside the tasks.
void GuidPlaces::Merge(const std::vector<GuidLog*>& logs, Threads threads) {
  RunOnThreads(shards_.size(), threads, [&](size_t s) {
    for (GuidLog* log : logs) {
      TakeShard(shards_[s], log->shards_[s]);
      GiveBack(log->shards_[s]);
    }
  });
  for (GuidLog* log : logs) log->size_ = 0;
}

size_t GuidPlaces::Size() const {
  size_t size = 0;
  for (const Shard& shard : shards_) size += shard.Entries.size();
  return size;
}

std::optional<uint32_t> GuidPlaces::NumberOf(size_t s, const GuidDigits& digits) const {
  const Shard& shard = shards_[s];
  return shard.Slots.Find(HashDigits(digits),
                          [&](uint32_t e) { return SameDigits(shard.Entries[e].Digits, digits); });
}

// Without weights the count passed in is ignored and each occurrence counts as one: the entry
// itself plus its run in Further. With further entries 4, 4, 6, entry 4 counts 3.
uint64_t GuidPlaces::CountOfEntry(size_t s, uint32_t number) const {
  const Shard& shard = shards_[s];
  if (weighted_) return shard.Weights[number];
  if ((shard.Entries[number].Index & kFurtherMet) == 0) return 1;
  // The further occurrences of the entry, which Order put together.
  uint64_t count = 1;
  for (size_t at = FirstFurther(shard, number);
       at < shard.Further.size() && shard.Further[at].Entry == number; ++at) {
    ++count;
  }
  return count;
}

bool GuidPlaces::Holds(const GuidDigits& digits) const {
  return NumberOf(ShardOf(HashDigits(digits)), digits).has_value();
}

uint64_t GuidPlaces::CountOf(const GuidDigits& digits) const {
  return CountIn(ShardOf(HashDigits(digits)), digits);
}

uint64_t GuidPlaces::CountIn(size_t s, const GuidDigits& digits) const {
  const std::optional<uint32_t> number = NumberOf(s, digits);
  return number ? CountOfEntry(s, *number) : 0;
}

size_t GuidPlaces::FirstFurther(const Shard& shard, uint32_t entry) {
  return static_cast<size_t>(
      std::lower_bound(shard.Further.begin(), shard.Further.end(), entry,
                       [](const FurtherPlace& further, uint32_t e) { return further.Entry < e; }) -
      shard.Further.begin());
}

void GuidPlaces::Order(Threads threads) {
  // The shards in as many groups as threads: each group counts its entries by block, then places
  // them, in the order of the blocks and, within a block, of the groups; then each block's
  // entries are put in the order of their index.
  const size_t groups = std::clamp<size_t>(threads.Count, 1, shards_.size());
  const auto shardsOf = [&](size_t group) {
    return std::pair(group * shards_.size() / groups, (group + 1) * shards_.size() / groups);
  };
  std::vector<uint32_t> blocksOf(groups, 0);
  RunOnThreads(groups, threads, [&](size_t group) {
    const auto [begin, end] = shardsOf(group);
    for (size_t s = begin; s < end; ++s) {
      std::vector<FurtherPlace>& further = shards_[s].Further;
      std::sort(further.begin(), further.end(), [](const FurtherPlace& a, const FurtherPlace& b) {
        return a.Entry != b.Entry ? a.Entry < b.Entry : a.Block < b.Block;
      });
      for (const Entry& entry : shards_[s].Entries) {
        blocksOf[group] = std::max(blocksOf[group], entry.Block + 1);
      }
    }
  });
  const uint32_t blocks = *std::max_element(blocksOf.begin(), blocksOf.end());
  // starts[group * blocks + block]: where the group's entries of the block go.
  std::vector<uint32_t> starts(groups * size_t{blocks}, 0);
  RunOnThreads(groups, threads, [&](size_t group) {
    const auto [begin, end] = shardsOf(group);
    uint32_t* counts = starts.data() + group * blocks;
    for (size_t s = begin; s < end; ++s) {
      for (const Entry& entry : shards_[s].Entries) ++counts[entry.Block];
    }
  });
  std::vector<uint32_t> blockEnds(blocks, 0);
  uint32_t next = 0;
  for (uint32_t b = 0; b < blocks; ++b) {
    // Turns counts into start offsets. If two groups hold 2 and 1 entries of block 0, then 1 and 3
    // of block 1, they start at 0 and 2, then at 3 and 4, and the blocks end at 3 and 7. The
    // groups can then write without locks, as their ranges never overlap.
    for (size_t group = 0; group < groups; ++group) {
      const uint32_t count = starts[group * blocks + b];
      starts[group * blocks + b] = next;
      next += count;
    }
    blockEnds[b] = next;
  }
  // Each entry placed with its index above it, so that a block's entries sort as plain words.
  std::vector<uint64_t> placed(next, 0);
  RunOnThreads(groups, threads, [&](size_t group) {
    const auto [begin, end] = shardsOf(group);
    uint32_t* at = starts.data() + group * blocks;
    for (size_t s = begin; s < end; ++s) {
      const BlockList<Entry>& entries = shards_[s].Entries;
      for (uint32_t e = 0; e < entries.size(); ++e) {
        // The low half names the entry by its number and shard, and is all that order_ keeps once
        // the index above it has decided the sort.
        placed[at[entries[e].Block]++] = uint64_t{entries[e].Index & ~kFurtherMet} << 32 |
                                         (e << kShardBits | static_cast<uint32_t>(s));
      }
    }
  });
  order_.assign(next, 0);
  // The work is now split by whole blocks instead of shards, so each block is sorted by one task.
  RunOnThreads(groups, threads, [&](size_t group) {
    const uint32_t first = static_cast<uint32_t>(group * blocks / groups);
    const uint32_t last = static_cast<uint32_t>((group + 1) * blocks / groups);
    for (uint32_t b = first; b < last; ++b) {
      const uint32_t begin = b == 0 ? 0 : blockEnds[b - 1];
      std::sort(placed.begin() + begin, placed.begin() + blockEnds[b]);
      for (uint32_t i = begin; i < blockEnds[b]; ++i) order_[i] = static_cast<uint32_t>(placed[i]);
    }
  });
}

void GuidPlaces::Clear() {
  for (Shard& shard : shards_) {
    shard.Entries.Clear();
    shard.Weights.Clear();
    shard.Slots.Clear();
    GiveBack(shard.Further);
  }
  // The order names entries by number, so it cannot outlive them.
  GiveBack(order_);
}

}  // namespace tarnwick
