#include "scan/guid_places.h"

#include <algorithm>
#include <utility>

#include "scan/give_back.h"
#include "scan/on_threads.h"

namespace tarnwick {

void GuidLog::Add(const GuidDigits& digits, WalkPlace place, uint64_t count) {
  shards_[GuidPlaces::ShardOf(HashDigits(digits))].push_back(
      {digits, place.Block, place.Index, count});
}

void GuidPlaces::AddEntry(Shard& shard, uint64_t hash, const Entry& added) {
  TaggedTable::Slot& slot = shard.Slots.Probe(
      hash, [&](uint32_t entry) { return shard.Entries[entry].Digits == added.Digits; });
  if (slot.Index == 0) {
    shard.Entries.push_back(added);
    shard.Slots.Take(slot, static_cast<uint32_t>(shard.Entries.size() - 1), hash);
    return;
  }
  const uint32_t number = slot.Index - 1;
  Entry& entry = shard.Entries[number];
  entry.Count += added.Count;
  // The entry keeps the lowest place; the other one's block goes with the further ones.
  uint32_t further = added.Block;
  if (Place{added.Block, added.Index & ~kFurtherMet} <
      Place{entry.Block, entry.Index & ~kFurtherMet}) {
    further = entry.Block;
    entry.Block = added.Block;
    entry.Index = added.Index;
  }
  entry.Index |= kFurtherMet;
  shard.Further.push_back({number, further});
}

void GuidPlaces::Add(const GuidDigits& digits, Place place, uint64_t count) {
  const uint64_t hash = HashDigits(digits);
  AddEntry(shards_[ShardOf(hash)], hash, {digits, place.Block, place.Index, count});
}

void GuidPlaces::Merge(const std::vector<GuidLog*>& logs, unsigned threads) {
  RunOnThreads(shards_.size(), threads, [&](size_t s) {
    // Each log's shard goes once merged, so that the occurrences are held about once throughout.
    for (GuidLog* log : logs) {
      std::deque<GuidLog::Occurrence>& occurrences = log->shards_[s];
      for (const GuidLog::Occurrence& o : occurrences) {
        AddEntry(shards_[s], HashDigits(o.Digits), {o.Digits, o.Block, o.Index, o.Count});
      }
      GiveBack(occurrences);
    }
  });
}

size_t GuidPlaces::Size() const {
  size_t size = 0;
  for (const Shard& shard : shards_) size += shard.Entries.size();
  return size;
}

uint64_t GuidPlaces::CountOf(const GuidDigits& digits) const {
  const uint64_t hash = HashDigits(digits);
  const Shard& shard = shards_[ShardOf(hash)];
  const std::optional<uint32_t> entry =
      shard.Slots.Find(hash, [&](uint32_t e) { return shard.Entries[e].Digits == digits; });
  return entry ? shard.Entries[*entry].Count : 0;
}

size_t GuidPlaces::FirstFurther(const Shard& shard, uint32_t entry) {
  return static_cast<size_t>(
      std::lower_bound(shard.Further.begin(), shard.Further.end(), entry,
                       [](const FurtherPlace& further, uint32_t e) { return further.Entry < e; }) -
      shard.Further.begin());
}

void GuidPlaces::Order(unsigned threads) {
  RunOnThreads(shards_.size(), threads, [this](size_t s) {
    std::vector<FurtherPlace>& further = shards_[s].Further;
    std::sort(further.begin(), further.end(), [](const FurtherPlace& a, const FurtherPlace& b) {
      return a.Entry != b.Entry ? a.Entry < b.Entry : a.Block < b.Block;
    });
  });
  uint32_t blocks = 0;
  for (const Shard& shard : shards_) {
    for (const Entry& entry : shard.Entries) blocks = std::max(blocks, entry.Block + 1);
  }
  // The entries by block, counted and then placed; within a block by index.
  std::vector<uint32_t> starts(blocks + size_t{1}, 0);
  for (const Shard& shard : shards_) {
    for (const Entry& entry : shard.Entries) ++starts[entry.Block + size_t{1}];
  }
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  order_.assign(starts.back(), 0);
  for (uint32_t s = 0; s < shards_.size(); ++s) {
    const std::deque<Entry>& entries = shards_[s].Entries;
    for (uint32_t e = 0; e < entries.size(); ++e) {
      order_[starts[entries[e].Block]++] = e << kShardBits | s;
    }
  }
  // starts[b] now ends block b.
  for (uint32_t b = 0, begin = 0; b < blocks; begin = starts[b++]) {
    if (starts[b] - begin < 2) continue;
    std::sort(order_.begin() + begin, order_.begin() + starts[b], [this](uint32_t x, uint32_t y) {
      return (shards_[x & kShardMask].Entries[x >> kShardBits].Index & ~kFurtherMet) <
             (shards_[y & kShardMask].Entries[y >> kShardBits].Index & ~kFurtherMet);
    });
  }
}

void GuidPlaces::Clear() {
  for (Shard& shard : shards_) {
    GiveBack(shard.Entries);
    shard.Slots.Clear();
    GiveBack(shard.Further);
  }
  GiveBack(order_);
}

}  // namespace tarnwick
