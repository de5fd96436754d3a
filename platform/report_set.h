#pragma once
// Reports that survive: a set of reports in the current folder is written whole under temporary
// names, then put in place all or nothing, so that a run that ends early (an error, a full disk,
// an interrupt, a kill) leaves the earlier set, or what the next run puts back to it. One scan at
// a time writes a folder's reports.
//
// Putting a set in place: a journal ("tarnwick.journal" for "tarnwick.csv", written whole under a
// temporary name and renamed) lists each report with its temporary and backup names and whether
// an earlier report was there; each earlier report is kept under its backup name
// ("NAME.PROCESS.bak", a second name of the same file where the file system has hard links), and
// each new one renamed over its name; removing the journal is the moment the new set is in
// place, after which the backups go. A journal that is still there names a set that is not in
// place: the earlier set is put back from the backups (RecoverReportSet, and every new ReportSet),
// which may be done again however often it is broken off.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/staging.h"
#include "platform/textfile.h"

namespace tarnwick::platform {

class ReportSet {
 public:
  // Reports with these names (plain file names in the current folder, or paths in one folder);
  // any number of them. A set that an earlier run left half in place is put back first. Refuses,
  // with the fatal "cannot create NAME: why", the first name that cannot take a report (see
  // CanReplace), before anything is written.
  explicit ReportSet(std::vector<std::string> names);
  // Removes the temporary files that were not put in place.
  ~ReportSet();
  ReportSet(const ReportSet&) = delete;
  ReportSet& operator=(const ReportSet&) = delete;

  // The file that report index is written to, under its temporary name ("NAME.PROCESS.tmp");
  // its failures name the report. Throws FatalError when it cannot be created; where the folder
  // takes no files, the message names the folder and what to do.
  TextFile Create(size_t index);

  // Called before each step of PutInPlace with the step's number (from 0); false makes the step
  // fail as the host would refuse it. For tests that break the steps off.
  using StepHook = std::function<bool(size_t step)>;
  // Puts every report created in place, each written and closed by now, with interrupts held
  // back: the names are checked again first. A replaced report keeps its mode, and its group
  // and owner where the host lets this process set them. A step that fails puts the earlier set
  // back, and throws FatalError naming the report.
  void PutInPlace(const StepHook& beforeStep = {});

 private:
  class WritingOut;
  // Keeps the size of report index, just closed; a large one the host begins writing out on a
  // thread of its own.
  void Closed(size_t index, uint64_t bytes);
  void JoinWritingOut();

  std::vector<std::string> names_;
  std::vector<std::string> temporary_;
  std::vector<std::string> backup_;
  std::string journal_;
  std::vector<bool> created_;
  std::vector<bool> placed_;
  std::vector<uint64_t> written_;  // each report's bytes, once closed
  InterruptCleanup cleanup_;
  std::vector<std::thread> writingOut_;
};

// The current folder's lock for the run that writes its reports (see FolderLock): throws
// FatalError naming the folder when another run holds it or it cannot be taken. Where the host
// cannot lock (Unavailable) the run goes on without, and the caller shows the lock's Text.
FolderLock LockReportFolder();

// What an earlier run left for the reports with these names, finished before a scan writes
// anything: a set half put in place is put back (as ReportSet does), and, only where lock is
// held, the files earlier runs of this program left in the reports' folder are removed: the
// temporary files of reports named as the first name's stem and extension with anything between
// ("tarnwick*.csv.DIGITS.tmp"), the backups of these names ("NAME.DIGITS.bak") and the journal's
// temporary file. Nothing is removed where the folder cannot be listed. Called before this run
// makes its ReportSet, whose files it would take for an earlier run's. Throws FatalError when the
// earlier set cannot be put back.
void RecoverReportSet(const std::vector<std::string>& names, const FolderLock& lock);

}  // namespace tarnwick::platform
