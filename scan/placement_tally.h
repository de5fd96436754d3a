#pragma once
// The placements behind "tarnwick_p.csv": one entry per library object GUID that the scenery
// places, in the order first placed in the walk, with its placements in the whole scan and the
// files that place it, each once, in walk order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/guid_digits.h"
#include "scan/path_pool.h"
#include "scan/tagged_table.h"

namespace tarnwick {

class GuidTally;

class PlacementTally {
 public:
  // count placements of the GUID (its 16 bytes in a Windows GUID's memory layout) in the file at
  // path. A committer adds each GUID of a file once, the file's GUIDs one after another.
  void Add(const std::array<uint8_t, 16>& guid, uint64_t count, std::string_view path);

  size_t Size() const { return entries_.size(); }
  uint64_t Placements() const { return placements_; }
  // The GUIDs placed that no library of the scan holds (libraries: the GUID tally), and their
  // placements.
  struct Unheld {
    uint64_t Guids = 0;
    uint64_t Placements = 0;
  };
  Unheld NotInLibraries(const GuidTally& libraries) const;

  // Every entry as a line of out, first placed first: GUID, placements, the GUID's count in
  // libraries (0 when no library file holds it), the files that place it joined by ';'.
  void WriteEntries(platform::TextFile& out, const GuidTally& libraries) const;
  void Clear();

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Entry {
    GuidDigits Digits{};
    std::array<uint8_t, 16> Bytes{};
    uint64_t Count = 0;
    uint32_t FirstFile = 0;
    uint32_t FirstLink = kNone;  // further files, in links_, in walk order
    uint32_t LastLink = kNone;
  };
  struct Link {
    uint32_t Path;
    uint32_t Next;
  };

  std::deque<Entry> entries_;  // in blocks: growing never copies what is held
  TaggedTable slots_;
  std::vector<Link> links_;
  PathPool paths_;
  uint64_t placements_ = 0;
};

}  // namespace tarnwick
