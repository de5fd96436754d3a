#pragma once
// The GUID occurrence tally behind "tarnwick_g.csv": one entry per distinct GUID, in the order
// first met in the walk, each with the paths of the files that hold it, once per record.
//
// Each of a scan's workers adds the GUIDs of the files it makes to a part of its own, with each
// file's block number, in any order (GuidPlaces); the paths are the blocks' (BlockPaths), which the
// committer records in walk order. Once every file is in, Gather takes the parts in and puts the
// entries in first-met order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/textfile.h"
#include "scan/block_paths.h"
#include "scan/guid_places.h"
#include "scan/ordered_work.h"

namespace tarnwick {

class GuidTally {
 public:
  // paths: the blocks' paths, the caller's for as long as the tally; null: the tally's own, which
  // the one-at-a-time door below fills.
  explicit GuidTally(const BlockPaths* paths = nullptr);
  GuidTally(const GuidTally&) = delete;
  GuidTally& operator=(const GuidTally&) = delete;

  // The scan's door: what one thread adds, alone, handed to the tally a few thousand at a time.
  class Part {
   public:
    explicit Part(GuidTally& tally) : tally_(tally) {}

    // The GUIDs of block's listed models, in order, each by its 16 bytes (in a Windows GUID's
    // memory layout), whose text is the upper-case registry form, formed only when the report is
    // written.
    void AddBlock(uint32_t block, std::span<const std::array<uint8_t, 16>> guids);

   private:
    friend class GuidTally;
    GuidTally& tally_;
    GuidLog log_;
  };
  // Once every block is in: the parts taken in (they are left empty) and the entries put in
  // first-met order, on up to threads threads, for the reads below, which may then come from any
  // thread at once.
  void Gather(const std::vector<Part*>& parts, Threads threads);

  // The tests' and benchmarks' door, one record at a time from one thread, in walk order: a
  // record with this GUID in the file at path. The records of a file come one after another: a
  // path given again at once is the same file, one given again later another. GUIDs that differ
  // only in the case of ASCII letters are one entry, which keeps the spelling first met.
  void Add(const std::string& guid, std::string_view path);
  // The same for a GUID given by its 16 bytes.
  void AddGuid(const std::array<uint8_t, 16>& bytes, std::string_view path);

  size_t Size() const { return guids_.Size() + others_.Size(); }
  // The records tallied with the GUID of these bytes; 0 for a GUID never met. Once every record is
  // in.
  uint64_t CountOf(const std::array<uint8_t, 16>& bytes) const;
  // The same for the GUID of these digits, which lies in that shard of GuidPlaces; once the
  // entries are in order.
  uint64_t CountIn(size_t shard, const GuidDigits& digits) const {
    return guids_.CountIn(shard, digits);
  }

  // Entry index (0 = first met) as its report line: GUID + "," + count + "," + paths joined
  // by ";". The GUID and the path list are fields: each quoted when it needs to be, the list as a
  // whole when one of its paths holds '"', ',' or ';'.
  std::string EntryText(size_t index) const;
  // Every entry as a line of out, first met first.
  void WriteEntries(platform::TextFile& out) const;
  // The same, the lines formed in pieces of pieceSize entries by that many threads, spinning as
  // spin says when idle, and written in order.
  static constexpr size_t kPiece = 1024;
  void WriteEntries(platform::TextFile& out, Threads threads, Spin spin,
                    size_t pieceSize = kPiece) const;
  void Clear();

 private:
  // The door's place for a record of the file at path.
  WalkPlace DoorPlace(std::string_view path);
  // The entries in first-met order; the first read after the door's additions calls it itself.
  void Order(Threads threads) const;

  template <class Append>
  void FormEntry(size_t index, Append&& append) const;

  BlockPaths ownPaths_;
  const BlockPaths* paths_;
  // GUIDs by their digits; through the door, texts that are not in the registry form at all by a
  // number of their own (others_, the numbers by upper-case text in otherNumbers_).
  // Put in order by Order, which the reads call when the door added entries since: mutable for
  // that.
  mutable GuidPlaces guids_;
  mutable GuidPlaces others_;
  std::unordered_map<std::string, uint32_t> otherNumbers_;
  std::vector<std::string> otherTexts_;
  // Spellings other than the upper-case registry form, by digits: rare, so kept aside.
  std::map<GuidDigits, std::string> spellings_;
  DoorPlaces door_;  // the door's file and the next place in it
  // Entries of both kinds in first-met order, when there are others: the source (0 guids_, 1
  // others_) in the low bit, the entry's place in its source's order above.
  mutable std::vector<uint32_t> merged_;
  mutable bool added_ = false;  // since the last Order
};

}  // namespace tarnwick
