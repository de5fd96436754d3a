#pragma once
// How a library scan runs, given whole when the scan is made: nothing about a scan is set in
// steps, so no order of settings can matter.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bgl/allowance.h"
#include "bgl/bgl_file.h"
#include "scan/ordered_work.h"
#include "scan/scan_reports.h"
#include "scan/thread_group.h"

namespace tarnwick {

struct ScanOptions {
  // The threads that load the files and form their blocks. 1 runs the scan's pipeline on the
  // walk's own thread; more start that many workers and a committing thread beside the walk.
  unsigned Threads = 1;
  // The global texture folder; empty: the scan root + "texture" + the host separator.
  std::string TextureRoot;
  // The scan root as the reports show it (an install folder as the registry spells it); empty:
  // the reports show the paths as walked.
  std::string ShownRoot;
  // Where the reports go; null: the report set of the current folder (CurrentFolderReports).
  std::unique_ptr<ReportTarget> Reports;
  // Called where the console shows the dot of a file reported; null: the dot on the console.
  std::function<void()> OnFileHandled;
  // How long an idle thread of the scan spins before it sleeps; unset: DefaultSpin.
  std::optional<Spin> IdleSpin;
  // The summary names every path of every reason, not only the first few.
  bool SummaryOfEveryPath = false;
  // The walk passes over the host's pseudo file systems (TFileSearchObj). False for a tree of the
  // caller's own making that holds no link out of it: the scan is spared learning them.
  bool PassOverPseudoFolders = true;
  // How each file is loaded (LoadOptions): the fixed part of a load's allowance, and the length
  // from which a file is read in pages. Tests and fuzz targets change them: a smaller floor meets
  // the allowance's bound at a fraction of the cost, and a limit of 0 reads every file in pages.
  int64_t AllowanceFloor = allowance::kFloor;
  int64_t WholeFileLimit = kBglWholeFileLimit;
  // Where the threads of a scan of more than one come from (ThreadSource): the workers and the
  // committing thread, the walk's read-ahead, and those that gather and write the tables; null:
  // started for each. The source must serve every body it is given at once.
  std::shared_ptr<ThreadSource> ThreadsFrom;
};

// The threads of a scan by default on a host of that many hardware threads (0: unknown): as many,
// at most 8.
unsigned DefaultThreadCount(unsigned hardwareThreads);
// The threads that list the walk's folders ahead of it, for that many workers.
unsigned ReadAheadThreads(unsigned workers);
// The most threads a scan takes.
inline constexpr unsigned kMostThreads = 64;

// The spin that pays for that many workers (bench/README.md has the figures): some tens of
// microseconds below 4 workers, four times that from 4.
Spin DefaultSpin(unsigned workers);

}  // namespace tarnwick
