#pragma once
// The committing side of the scan: takes the files' blocks in walk order and alone owns what that
// order shows: the dot of each file reported, the lines of "tarnwick.csv", the summary, and the
// path of each block that the summary reports name. The workers fill the tables behind those
// reports (ScanTables) themselves, with each entry's place in the walk; the committer does nothing
// per model or texture. While the work runs only the committing thread reaches the committer (the
// scan hands it to the work and takes it back once every block is committed).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/file_block.h"
#include "scan/file_job.h"
#include "scan/ordered_work.h"
#include "scan/scan_summary.h"
#include "scan/scan_tables.h"

namespace tarnwick {

class Committer {
 public:
  // report: "tarnwick.csv"; onFileHandled is called where the console shows a dot; summary: the
  // summary to fill.
  Committer(platform::TextFile report, std::function<void()> onFileHandled, ScanSummary summary);

  // The block of the next file or folder of the walk. Takes the block's lines, leaving it
  // another buffer of the same kind.
  void Commit(const FileJob& job, FileBlock& block);

  // The tables the workers fill; their paths are the committer's.
  ScanTables& Tables() { return tables_; }

  // Once every block is committed. Writes out and closes "tarnwick.csv": throws
  // platform::FatalError when what is still buffered cannot be written.
  void CloseReport();
  // Once every block is committed: the threads the summaries take, of threads (ScanTables).
  Threads SummaryThreads(Threads threads) const { return tables_.ForSummaries(threads); }
  // Once every block is committed: the workers' parts of the tables taken in, on up to threads
  // threads, for the reports below.
  void GatherTables(Threads threads) { tables_.Gather(threads); }
  // The texture list in order, for its report; on any one thread, also while GatherTables runs.
  void OrderTextures() { tables_.Textures.Order(); }
  // The summary reports' whole text, their lines formed by that many threads.
  void WriteGuidReport(platform::TextFile& out, Threads threads, Spin spin) const;
  void WriteTextureReport(platform::TextFile& out, Threads threads, Spin spin) const;
  void WritePlacementReport(platform::TextFile& out, Threads threads, Spin spin) const;
  // Once every block is committed: the placements' line of the summary.
  void SummarizePlacements();
  ScanSummary& Summary() { return summary_; }
  const ScanSummary& Summary() const { return summary_; }
  // Gives back the lists' memory.
  void FreeLists();

 private:
  // The blocks' lines not yet written, written together in one call once they are enough.
  void Hold(platform::TextBuffer& lines);
  void WriteHeld();

  platform::TextFile report_;
  std::function<void()> onFileHandled_;
  ScanTables tables_;
  ScanSummary summary_;
  std::vector<std::string> held_;
  size_t heldBytes_ = 0;
  std::vector<std::string> spare_;  // buffers to hand back to the blocks
};

}  // namespace tarnwick
