#pragma once
// The placements behind "tarnwick_p.csv": one entry per library object GUID that the scenery
// places, in the order first placed in the walk, with its placements in the whole scan and the
// files that place it, each once, in walk order.
//
// Each of a scan's workers adds the placements of the files it makes, counted per GUID, to a part
// of its own, with each file's block number, in any order (GuidPlaces); the paths are the blocks'
// (BlockPaths), which the committer records in walk order. Once every file is in, Gather takes the
// parts in and puts the entries in the order first placed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/block_paths.h"
#include "scan/guid_places.h"
#include "scan/ordered_work.h"

namespace tarnwick {

class GuidTally;

class PlacementTally {
 public:
  // paths: the blocks' paths, the caller's for as long as the tally; null: the tally's own, which
  // the one-at-a-time door below fills.
  explicit PlacementTally(const BlockPaths* paths = nullptr);
  PlacementTally(const PlacementTally&) = delete;
  PlacementTally& operator=(const PlacementTally&) = delete;

  // The scan's door: what one thread adds, alone, handed to the tally a few thousand at a time.
  class Part {
   public:
    explicit Part(PlacementTally& tally) : tally_(tally) {}

    // The file of block places the GUID (its 16 bytes in a Windows GUID's memory layout) count
    // times; index is the GUID's place among the file's GUIDs in the order first placed, each GUID
    // given once per file.
    void Add(uint32_t block, uint32_t index, const std::array<uint8_t, 16>& guid, uint64_t count);

   private:
    friend class PlacementTally;
    PlacementTally& tally_;
    GuidLog log_;
  };
  // Once every file is in: the parts taken in (they are left empty) and the entries put in the
  // order first placed, on up to threads threads, for the reads below.
  void Gather(const std::vector<Part*>& parts, Threads threads);
  // The tests' door, one file's GUIDs after another from one thread, in walk order: count
  // placements of the GUID in the file at path. A path given again at once is the same file.
  void Add(const std::array<uint8_t, 16>& guid, uint64_t count, std::string_view path);

  size_t Size() const { return places_.Size(); }
  // Once every file is in and the libraries gathered: each entry's count in libraries, worked out
  // once, on up to threads threads, for NotInLibraries and WriteEntries.
  void CountLibraries(const GuidTally& libraries, Threads threads);
  uint64_t Placements() const;
  // The GUIDs placed that no library of the scan holds (libraries: the GUID tally), and their
  // placements.
  struct Unheld {
    uint64_t Guids = 0;
    uint64_t Placements = 0;
  };
  Unheld NotInLibraries(const GuidTally& libraries) const;

  // Every entry as a line of out, first placed first: GUID, placements, the GUID's count in
  // libraries (0 when no library file holds it), the files that place it joined by ';'; the lines
  // formed in pieces by that many threads, spinning as spin says when idle, and written in order.
  static constexpr size_t kPiece = 1024;
  void WriteEntries(platform::TextFile& out, const GuidTally& libraries, Threads threads = 1,
                    Spin spin = {}, size_t pieceSize = kPiece) const;
  void Clear();

 private:
  void OrderIfAdded() const;
  uint64_t LibrariesOf(size_t entry, const GuidTally& libraries) const;

  BlockPaths ownPaths_;
  const BlockPaths* paths_;
  // Put in order by Order, which the reads call when the door added entries since: mutable for
  // that.
  mutable GuidPlaces places_{GuidPlaces::Counting::Weights};
  DoorPlaces door_;  // the door's file and the next place in it
  mutable bool added_ = false;
  // When CountLibraries worked them out: each entry's libraries, by shard and number there.
  std::vector<uint64_t> libraries_;
  std::vector<size_t> shardStarts_;
};

}  // namespace tarnwick
