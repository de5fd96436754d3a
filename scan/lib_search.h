#pragma once
// The library scan: walks a scenery tree for BGL files and writes the reports "tarnwick.csv",
// "tarnwick_g.csv" and "tarnwick_t.csv" (scan/README.md maps the threads and who owns what).
//
// A scan is a pipeline of three owners. The walk (this class: the TFileSearchObj callbacks) is
// one pass in its order on the caller's thread, its folders listed ahead by a few threads, and
// hands each file to the work as a job. The workers share one BlockMaker and turn each job into
// its block with buffers of their own, and add what the file brings to the scan's tables, each
// entry with its place in the walk. One Committer alone takes the blocks in walk order: the dot,
// the lines, the blocks' paths and the summary; so every byte of the reports and the console is
// what one thread writes. With one thread the same pipeline runs inline on the walk's thread.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/presence.h"
#include "scan/committer.h"
#include "scan/file_search.h"
#include "scan/scan_options.h"
#include "scan/scan_summary.h"

namespace tarnwick {

class TLibSearch : public TFileSearchObj {
 public:
  // Begins the reports (ScanOptions::Reports): throws platform::FatalError when a report's name
  // cannot take a report or "tarnwick.csv" cannot be begun.
  explicit TLibSearch(ScanOptions options = {});
  // Stops and joins the scan's threads before anything they use goes.
  ~TLibSearch() override;

  // The one way to run a scan, once per object: walks the tree below root (a folder ending in the
  // host separator) for "*.bgl", commits every file, writes the summaries and puts the reports in
  // place. What the scan met, reported and passed over is then the summary. Throws
  // platform::FatalError when a report cannot be written; the reports of an earlier run then stay.
  // A scan folder that cannot be listed scans nothing: no report is written or put in place, and
  // RootNotListed says why.
  const ScanSummary& Scan(const std::string& root);
  // Why the scan folder could not be listed; empty when it was.
  const std::string& RootNotListed() const;

  // The walk's callbacks. FoundFile hands one BGL file of the walk to the work: it is loaded for
  // its model data and, when it loads and holds a model-data section, reported; otherwise it is
  // passed over and counted in the summary.
  void FoundFile(const std::string& folder, const std::string& name) override;
  // Works out the folder's local texture folder, then runs the inherited file pass.
  void SearchDir(const std::string& folder, const std::string& mask) override;
  // Counts the folder in the summary in its turn.
  void FolderNotListed(const std::string& folder, const std::string& why) override;

 private:
  class Work;

  // The presence folders of the local texture folder and the global one, taken anew when the
  // walk enters another area.
  void FollowTextureFolders();
  void Submit(FileJob job);
  void WriteSummaries(Committer& committer, Spin spin);

  ScanOptions options_;  // its Reports moved to reports_
  std::unique_ptr<ReportTarget> reports_;
  // Made with "tarnwick.csv" begun; while the work runs it is the work's.
  std::unique_ptr<Committer> committer_;
  std::shared_ptr<platform::PresenceService> presence_;
  std::string root_;
  std::string rootNotListed_;
  std::string localTextureDir_;
  std::string textureRoot_;
  std::shared_ptr<const platform::PresenceFolder> localFolder_;
  std::shared_ptr<const platform::PresenceFolder> globalFolder_;
  uint64_t nextNumber_ = 0;  // of the next job in walk order
  // The threads that make and commit the blocks, during Scan.
  std::unique_ptr<Work> work_;
  ScanSummary summary_;
};

// The local texture folder of a folder of the walk: up to and including the separator that begins
// the first separator + "scenery" + separator (exact bytes), then "texture" + separator; empty
// when the folder holds no such part.
std::string LocalTextureFolder(const std::string& folder);

}  // namespace tarnwick
