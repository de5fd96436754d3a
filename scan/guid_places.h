#pragma once
// Where the walk met each GUID: occurrences gathered in any order, and read, once all are in, in
// the order the walk first met each GUID.
//
// A place is a block number (a file's place in the walk) and an index within the block (a model's
// or a placement's). An occurrence of a GUID at a place weighs a count (one record, or a file's
// placements of it). An entry per GUID keeps the lowest place it was met at, the sum of its
// counts and the blocks of its other occurrences: 32 bytes an entry, 8 to 16 in its shard's
// index, 8 for each further occurrence.
//
// One thread adds to one object, occurrence by occurrence. Threads that add at once each keep a log
// of their own (GuidLog), which the object takes in a few thousand occurrences at a time, shard by
// shard, each shard behind a lock of its own: a lock per occurrence cost more than the rest of the
// tally, as the shards' lines moved from core to core with every GUID, and a log kept whole until
// the end held every occurrence twice. Order then puts the entries in first-met order, and each
// entry's blocks in walk order, without a comparison sort of the entries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/block_list.h"
#include "scan/block_paths.h"
#include "scan/compact_index.h"
#include "scan/guid_digits.h"
#include "scan/thread_group.h"

namespace tarnwick {

// A place of the walk: a block (a file's place in the walk, from 0) and an index within it.
struct WalkPlace {
  uint32_t Block = 0;
  uint32_t Index = 0;
  bool operator<(const WalkPlace& other) const {
    return Block != other.Block ? Block < other.Block : Index < other.Index;
  }
};

// The places a one-thread door gives, in walk order: a path other than the last one's begins the
// next block, whose path paths records; the places within a block follow each other.
class DoorPlaces {
 public:
  WalkPlace Next(std::string_view path, BlockPaths& paths) {
    if (!started_ || path != path_) {
      if (started_) place_ = {place_.Block + 1, 0};
      started_ = true;
      path_.assign(path);
      paths.Set(place_.Block, path);
    }
    return {place_.Block, place_.Index++};
  }
  void Clear() {
    GiveBack(path_);
    place_ = {0, 0};
    started_ = false;
  }

 private:
  std::string path_;
  WalkPlace place_{0, 0};
  bool started_ = false;
};

class GuidPlaces;

// One thread's occurrences of GUIDs, as they came: nothing looked up, each kept in the shard of
// GuidPlaces that its GUID belongs to, for GuidPlaces::Take. 32 bytes an occurrence.
class GuidLog {
 public:
  GuidLog() = default;
  GuidLog(const GuidLog&) = delete;
  GuidLog& operator=(const GuidLog&) = delete;

  // An occurrence of the GUID of these digits at place, weighing count.
  void Add(const GuidDigits& digits, WalkPlace place, uint64_t count);
  size_t Size() const { return size_; }
  // The occurrences a log holds before its thread hands them over: a few hundred per shard.
  static constexpr size_t kHeld = 2048;

 private:
  friend class GuidPlaces;
  struct Occurrence {
    GuidDigits Digits{};
    uint32_t Block = 0;
    uint32_t Index = 0;
    uint64_t Count = 0;
  };
  static constexpr unsigned kShardBits = 6;
  std::array<std::vector<Occurrence>, size_t{1} << kShardBits> shards_;
  size_t size_ = 0;
};

class GuidPlaces {
 public:
  using Place = WalkPlace;

  // What an entry's count is: its occurrences (the records of the GUID tally), or the sum of their
  // weights (the placements of the placement tally), which takes 8 bytes more an entry.
  enum class Counting { Occurrences, Weights };
  explicit GuidPlaces(Counting counting = Counting::Occurrences)
      : weighted_(counting == Counting::Weights) {}
  GuidPlaces(const GuidPlaces&) = delete;
  GuidPlaces& operator=(const GuidPlaces&) = delete;

  // An occurrence of the GUID of these digits at place, weighing count (1 when counting
  // occurrences).
  void Add(const GuidDigits& digits, Place place, uint64_t count);
  // Takes in every occurrence of log, which is left empty; from any number of threads at once.
  void Take(GuidLog& log);
  // The same for every log, the shards taken in on up to threads threads.
  void Merge(const std::vector<GuidLog*>& logs, Threads threads);

  size_t Size() const;
  // Whether the GUID was met.
  bool Holds(const GuidDigits& digits) const;
  // The GUID's count; 0 for a GUID never met. After Order.
  uint64_t CountOf(const GuidDigits& digits) const;

  // The entries by shard, for a caller that visits every entry of two objects: each shard of one
  // object holds the GUIDs that the same shard of any other holds, so the two are visited a shard
  // at a time, each small enough to stay in the processor's cache.
  static constexpr size_t kShards = size_t{1} << GuidLog::kShardBits;
  size_t ShardSize(size_t shard) const { return shards_[shard].Entries.size(); }
  const GuidDigits& DigitsIn(size_t shard, uint32_t number) const {
    return shards_[shard].Entries[number].Digits;
  }
  // CountOf for a GUID of that shard.
  uint64_t CountIn(size_t shard, const GuidDigits& digits) const;
  // Entry i's shard and its number there, after Order.
  size_t ShardAt(size_t i) const { return order_[i] & kShardMask; }
  uint32_t NumberAt(size_t i) const { return order_[i] >> kShardBits; }

  // Once every occurrence is in and before the entries are read (again after further adds), on
  // up to threads threads.
  void Order(Threads threads = 1);
  // Entry i in first-met order (0: the first met), after Order. Any thread.
  const GuidDigits& DigitsAt(size_t i) const { return EntryAt(i).Digits; }
  uint64_t CountAt(size_t i) const { return CountOfEntry(ShardAt(i), NumberAt(i)); }
  Place FirstPlaceAt(size_t i) const { return {EntryAt(i).Block, EntryAt(i).Index & ~kFurtherMet}; }
  // Calls visit(block) for each occurrence of entry i, in walk order.
  template <class Visit>
  void ForEachBlock(size_t i, Visit&& visit) const {
    const Shard& shard = shards_[order_[i] & kShardMask];
    const uint32_t entry = order_[i] >> kShardBits;
    visit(shard.Entries[entry].Block);
    if ((shard.Entries[entry].Index & kFurtherMet) == 0) return;
    for (size_t at = FirstFurther(shard, entry);
         at < shard.Further.size() && shard.Further[at].Entry == entry; ++at) {
      visit(shard.Further[at].Block);
    }
  }
  void Clear();

 private:
  // An index within a block is below 2^31; the top bit of an entry's tells that it has further
  // occurrences.
  static constexpr uint32_t kFurtherMet = 0x80000000u;
  struct Entry {
    GuidDigits Digits{};
    uint32_t Block = 0;  // the lowest place met
    uint32_t Index = 0;  // and kFurtherMet
  };
  struct FurtherPlace {
    uint32_t Entry = 0;
    uint32_t Block = 0;
  };
  struct alignas(64) Shard {
    std::mutex Lock;                    // for Take and Merge
    BlockList<Entry> Entries;           // growing never copies what is held
    BlockList<uint64_t> Weights;        // by entry, when counting weights
    CompactIndex Slots;                 // Entries by hash
    std::vector<FurtherPlace> Further;  // after Order, by entry and then block
  };
  static constexpr unsigned kShardBits = GuidLog::kShardBits;
  static constexpr uint32_t kShardMask = (1u << kShardBits) - 1;

 public:
  static uint32_t ShardOf(uint64_t hash) {
    return static_cast<uint32_t>(hash >> (64 - kShardBits));
  }
  const Entry& EntryAt(size_t i) const {
    return shards_[order_[i] & kShardMask].Entries[order_[i] >> kShardBits];
  }
  static size_t FirstFurther(const Shard& shard, uint32_t entry);
  std::optional<uint32_t> NumberOf(size_t shard, const GuidDigits& digits) const;
  uint64_t CountOfEntry(size_t shard, uint32_t number) const;
  void AddEntry(Shard& shard, uint64_t hash, const Entry& entry, uint64_t weight) const;
  // Takes in the occurrences of a log's shard, which is left empty.
  void TakeShard(Shard& shard, std::vector<GuidLog::Occurrence>& occurrences);

  std::array<Shard, size_t{1} << kShardBits> shards_;
  // After Order: each entry as its entry number << kShardBits | its shard, first met first.
  std::vector<uint32_t> order_;
  bool weighted_ = false;
};

}  // namespace tarnwick
