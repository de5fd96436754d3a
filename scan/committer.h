#pragma once
// The committing side of the scan: takes the files' blocks in walk order and alone owns what that
// order shows: the dot of each file reported, the lines of "tarnwick.csv", the GUID tally, the
// texture list and the summary. While the work runs only the committing thread reaches it (the
// scan hands it to the work and takes it back once every block is committed).

#include <functional>

#include "platform/textfile.h"
#include "scan/file_block.h"
#include "scan/file_job.h"
#include "scan/guid_tally.h"
#include "scan/ordered_work.h"
#include "scan/placement_tally.h"
#include "scan/scan_summary.h"
#include "scan/texture_list.h"

namespace tarnwick {

class Committer {
 public:
  // report: "tarnwick.csv"; onFileHandled is called where the console shows a dot; summary: the
  // summary to fill.
  Committer(platform::TextFile report, std::function<void()> onFileHandled, ScanSummary summary);

  // The block of the next file or folder of the walk.
  void Commit(const FileJob& job, const FileBlock& block);

  // Once every block is committed. Writes out and closes "tarnwick.csv": throws
  // platform::FatalError when what is still buffered cannot be written.
  void CloseReport() { report_.Close(); }
  // The two summary reports' whole text; the GUID lines formed by that many threads.
  void WriteGuidReport(platform::TextFile& out, unsigned threads, Spin spin) const;
  void WriteTextureReport(platform::TextFile& out) const;
  void WritePlacementReport(platform::TextFile& out) const;
  // Once every block is committed: the placements' line of the summary.
  void SummarizePlacements();
  ScanSummary& Summary() { return summary_; }
  const ScanSummary& Summary() const { return summary_; }
  // Gives back the lists' memory.
  void FreeLists();

 private:
  platform::TextFile report_;
  std::function<void()> onFileHandled_;
  GuidTally guids_;            // one entry per distinct model GUID, in the order first met
  TextureList textures_;       // every texture name met, ascending, each once
  PlacementTally placements_;  // every GUID placed, in the order first placed
  ScanSummary summary_;
};

}  // namespace tarnwick
