#pragma once
// Reports that survive: a set of reports in the current folder is written whole under temporary
// names, then put in place at once, so that a run that ends early (an error, a full disk, an
// interrupt) leaves the earlier set as it was. One scan at a time writes a folder's reports.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/staging.h"
#include "platform/textfile.h"

namespace tarnwick::platform {

class ReportSet {
 public:
  // Reports with these names (plain file names in the current folder). Refuses, with the fatal
  // "cannot create NAME: why", the first name that cannot take a report (see CanReplace),
  // before anything is written.
  explicit ReportSet(std::vector<std::string> names);
  // Removes the temporary files that were not put in place.
  ~ReportSet();
  ReportSet(const ReportSet&) = delete;
  ReportSet& operator=(const ReportSet&) = delete;

  // The file that report index is written to, under its temporary name ("NAME.PROCESS.tmp");
  // its failures name the report. Throws FatalError when it cannot be created.
  TextFile Create(size_t index);
  // Puts every report in place, each written and closed by now: the names are checked again
  // first, then the temporary files are renamed over them with interrupts held back. Throws
  // FatalError naming the first report that cannot be put in place.
  void PutInPlace();

 private:
  std::vector<std::string> names_;
  std::vector<std::string> temporary_;
  std::vector<bool> placed_;
  InterruptCleanup cleanup_;
};

// The current folder's lock for the run that writes its reports (see FolderLock): throws
// FatalError naming the folder when another run holds it or it cannot be taken. Where the host
// cannot lock (Unavailable) the run goes on without, and the caller shows the lock's Text.
FolderLock LockReportFolder();

}  // namespace tarnwick::platform
