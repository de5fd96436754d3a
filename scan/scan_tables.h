#pragma once
// The tables behind the summary reports ("tarnwick_g.csv", "tarnwick_t.csv", "tarnwick_p.csv"),
// filled by the workers as they make their blocks, each entry with its place in the walk: the
// GUIDs and placements into a part of each worker's own, so that no worker waits for another; the
// texture spellings, far fewer, into the one texture list. The committer records the blocks'
// paths in walk order. Once every block is committed, Gather takes the parts into the tables,
// which then give what one thread would have given.

#include <memory>
#include <vector>

#include "scan/block_paths.h"
#include "scan/guid_tally.h"
#include "scan/placement_tally.h"
#include "scan/texture_list.h"

namespace tarnwick {

struct ScanTables {
  ScanTables() = default;
  ScanTables(const ScanTables&) = delete;
  ScanTables& operator=(const ScanTables&) = delete;

  // What one worker adds, alone.
  struct Part {
    explicit Part(ScanTables& tables) : Guids(tables.Guids), Placements(tables.Placements) {}
    GuidTally::Part Guids;
    PlacementTally::Part Placements;
  };
  // A part for one more worker, the tables' until Gather.
  Part& AddPart() { return *parts_.emplace_back(std::make_unique<Part>(*this)); }
  // The threads the summaries take, of threads: one for a scan of a few files, where waking more
  // would take longer than the work.
  Threads ForSummaries(Threads threads) const {
    constexpr size_t kFewBlocks = 64;
    return Paths.Blocks() < kFewBlocks ? Threads(1, threads.Source) : threads;
  }
  // Once every block is made and committed: the parts taken in on up to threads threads, and the
  // tables in walk order.
  void Gather(Threads threads) {
    std::vector<GuidTally::Part*> guids;
    std::vector<PlacementTally::Part*> placements;
    for (const std::unique_ptr<Part>& part : parts_) {
      guids.push_back(&part->Guids);
      placements.push_back(&part->Placements);
    }
    Guids.Gather(guids, threads);
    Placements.Gather(placements, threads);
    Placements.CountLibraries(Guids, threads);
    parts_.clear();
  }

  // The path of each block that is reported or places objects: the committer's alone.
  BlockPaths Paths;
  GuidTally Guids{&Paths};            // one entry per distinct model GUID, in the order first met
  TextureList Textures;               // every texture name met, ascending, each once: shared
  PlacementTally Placements{&Paths};  // every GUID placed, in the order first placed

 private:
  std::vector<std::unique_ptr<Part>> parts_;
};

}  // namespace tarnwick
