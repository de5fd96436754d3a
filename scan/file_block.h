#pragma once
// One BGL file of the walk as the library scan reports it: made by the worker that loads the file,
// committed to the reports and the summary in walk order by the committer. A block lives in a slot
// of the work and is reused for the slot's next file, keeping its memory: Reset empties it in one
// step, its plain facts as one value and its buffers cleared. What a file adds to the scan's
// tables (its GUIDs, placements and texture spellings) its worker adds itself, once the block is
// made (BlockMaker): the committer adds nothing per model.

#include <cstdint>
#include <string>

#include "platform/textfile.h"
#include "scan/give_back.h"
#include "scan/scan_summary.h"

namespace tarnwick {

struct FileBlock {
  // Everything of a block that is not a buffer: reset as one value.
  struct BlockFacts {
    // The block's place in the walk, from 0.
    uint64_t Number = 0;
    // The file gets its dot and its lines; otherwise Why says why it is passed over.
    bool Reported = false;
    // The file places library objects: the placement report names it.
    bool Places = false;
    ScanSummary::PassOver Why;
    uint64_t Models = 0;
    uint64_t Found = 0;
    uint64_t Missing = 0;
    // Of the missing lines: those a folder could not answer for, and those with a file of the
    // same stem and another extension beside them.
    uint64_t Unchecked = 0;
    uint64_t SameStem = 0;
    // What the file's load drew from the scan's budget (ScanBudget), given back at the commit.
    int64_t BudgetHeld = 0;
    bool operator==(const BlockFacts&) const = default;
  };

  BlockFacts Facts;
  // The file's path as the reports show it (for a file reported or placing), and its lines of
  // "tarnwick.csv".
  std::string ShownPath;
  platform::TextBuffer Lines;
  // The first texture line that could not be checked: its folder and the host's reason.
  std::string UncheckedFolder;
  std::string UncheckedWhy;
  // The first missing name with a file of the same stem beside it, and that file.
  std::string StemMissing;
  std::string StemPresent;

  void Reset() {
    Facts = {};
    ShownPath.clear();
    Lines.Clear();
    UncheckedFolder.clear();
    UncheckedWhy.clear();
    StemMissing.clear();
    StemPresent.clear();
  }
  // Gives back the memory of buffers that hold more than bytes, so that a slot keeps no more
  // than that of a large file it once held.
  void LetGoAbove(size_t bytes) { Lines.LetGoAbove(bytes); }
  bool operator==(const FileBlock&) const = default;
};

}  // namespace tarnwick
