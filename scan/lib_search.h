#pragma once
// The library scan: walks a scenery tree for BGL files, writes the per-file report
// "tarnwick.csv" and collects the GUID and texture lists for the two summary reports.
//
// With one thread, each file is loaded and reported on the walk's own thread as the walk meets
// it. With several (UseThreads), the walk stays one pass in the same order on the caller's thread
// and hands each file to a worker, which loads it and forms its block (lines, GUIDs, texture
// names and their presence answers); one committing thread commits the blocks in walk order (the
// dot, the lines, the GUID tally, the texture list, the summary), so every byte of the reports
// and the console is what one thread writes. Once the walk has returned (WalkEnded), every block
// is committed and the lists are the caller's again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bgl/image.h"
#include "platform/presence.h"
#include "platform/report_set.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "scan/file_block.h"
#include "scan/file_search.h"
#include "scan/guid_tally.h"
#include "scan/ordered_work.h"
#include "scan/scan_summary.h"
#include "scan/spelling_claims.h"
#include "scan/texture_list.h"
#include "scan/texture_lookup.h"

namespace tarnwick {

class TNewBGL;
class TModelBGLItem;

class TLibSearch : public TFileSearchObj {
 public:
  // Begins the three reports of the current working directory (see platform::ReportSet: written
  // under temporary names, put in place by WriteSummaries), and shows a dot on the console for
  // each handled file. Throws platform::FatalError when a report's name cannot take a report or
  // "tarnwick.csv" cannot be begun.
  TLibSearch();
  // Writes the per-file lines to report and calls onFileHandled (when set) where the console
  // would show a dot; for tests and the fuzz target.
  explicit TLibSearch(platform::TextFile report, std::function<void()> onFileHandled = {});
  ~TLibSearch() override;

  // Loads and reports the files on this many worker threads; 1 (the default), on the walk's own
  // thread. Set before the walk.
  void UseThreads(unsigned threads);

  // Handles one BGL file of the walk: loads its model data and, when it loads and holds a
  // model-data section, reports it. Files that do not load are passed over and counted in the
  // summary.
  void FoundFile(const std::string& folder, const std::string& name) override;
  // Works out the folder's local texture folder, then runs the inherited file pass.
  void SearchDir(const std::string& folder, const std::string& mask) override;
  // Counts the folder in the summary.
  void FolderNotListed(const std::string& folder, const std::string& why) override;
  // Commits the files still being worked on: once a walk returns, its files are in the reports
  // and lists.
  void WalkEnded() override;

  // The per-file work on a file loaded without error, with model data among the requested kinds:
  // the dot, the file's block of report lines, the GUID tally, the texture list and the presence
  // tests. A file without a model-data section is left alone; false then.
  bool ReportFile(const std::string& path, const TNewBGL& bgl);

  // Commits the files still being worked on, closes "tarnwick.csv" (throwing
  // platform::FatalError when what is still buffered cannot be written out), then writes
  // "tarnwick_g.csv" and "tarnwick_t.csv" in the current working directory, each closed before
  // the next is created; then the three reports take their place.
  void WriteSummaries();
  // The two summaries' whole text into files the caller owns (and closes).
  void WriteGuidSummary(platform::TextFile& out) const;
  void WriteTextureSummary(platform::TextFile& out) const;
  // The end of the scan: frees the lists and closes "tarnwick.csv" unless WriteSummaries did,
  // writing out what is still buffered. Throws platform::FatalError when that fails, which a
  // destructor could not report.
  void Finish();

  // The global texture folder (scan root + "texture" + separator); set before the walk.
  std::string TextureRoot;
  // The reports show the walk's paths below hostRoot (the scan root) below shownRoot instead: the
  // same folder as the registry spells it. Set before the walk; unset, they show the paths as
  // walked.
  void ShowRootAs(std::string hostRoot, std::string shownRoot);

  // What the scan met, reported and passed over so far.
  const ScanSummary& Summary() const { return summary_; }

 private:
  // The reports of the current working directory; null for a scan that writes its per-file
  // report elsewhere, whose summaries are created directly.
  std::unique_ptr<platform::ReportSet> reports_;
  explicit TLibSearch(std::unique_ptr<platform::ReportSet> reports);
  platform::TextFile CreateSummary(size_t index);

 protected:
  platform::TextFile Report;
  // The texture folder that belongs to the folder being searched, or empty.
  std::string LocalTextureDir;
  // Every texture name met, ascending, each once.
  TextureList Textures;
  // One entry per distinct model GUID, in the order first met.
  GuidTally GuidList;

 private:
  // What a thread needs to load files and form their blocks.
  struct Worker {
    explicit Worker(TextureLookup lookup) : Lookup(std::move(lookup)) {}
    ImageBuffer Images;  // every file the thread loads is read into the same bytes
    TextureLookup Lookup;
    platform::TextComparer Comparer;  // the sort keys of the texture list
  };
  // A file of the walk and the local texture folder it was met in.
  struct FileJob {
    uint64_t Number = 0;  // its place in the walk
    std::string Path;
    // For a folder of the walk that could not be listed: the host's reason, to be counted in the
    // summary in its turn. Empty for a file.
    std::string NotListed;
    std::shared_ptr<const platform::PresenceFolder> Local;
    std::shared_ptr<const platform::PresenceFolder> Global;
  };

  // The folders of LocalTextureDir and TextureRoot, taken anew when they changed.
  void FollowTextureFolders();
  // Loads the file and forms its block, on any thread.
  void MakeBlock(const FileJob& job, Worker& worker, FileBlock& block) const;
  // The block of a file loaded without error that has a model-data section.
  void FormBlock(const std::string& path, const TNewBGL& bgl, const platform::PresenceFolder& local,
                 const platform::PresenceFolder& global, Worker& worker, FileBlock& block) const;
  // The block's dot, lines, GUIDs, texture names and figures, in walk order: on the walk's thread
  // or, with workers, on the committing thread.
  void CommitBlock(const std::string& path, FileBlock& block);
  // A path of the walk as the reports show it.
  std::string ShownPath(const std::string& path) const;

  std::string hostRoot_;
  std::string shownRoot_;
  std::function<void()> onFileHandled_;
  ScanSummary summary_;
  std::shared_ptr<platform::PresenceService> presence_;
  std::shared_ptr<const platform::PresenceFolder> localFolder_;
  std::shared_ptr<const platform::PresenceFolder> globalFolder_;
  Worker own_;       // the walk's thread's, when it loads the files itself
  FileBlock block_;  // the walk's thread's block
  unsigned threads_ = 1;
  std::vector<std::unique_ptr<Worker>> workers_;
  uint64_t nextNumber_ = 0;  // of the next job in walk order
  // Which block first holds each spelling, for the blocks of workers whose lookups have seen only
  // part of the scan.
  std::unique_ptr<SpellingClaims> claims_;
  // Declared last: destroyed first, its workers stop before anything they use goes.
  std::unique_ptr<OrderedWork<FileJob, FileBlock>> work_;
};

// The local texture folder of a folder of the walk: up to and including the separator that begins
// the first separator + "scenery" + separator (exact bytes), then "texture" + separator; empty
// when the folder holds no such part.
std::string LocalTextureFolder(const std::string& folder);

}  // namespace tarnwick
