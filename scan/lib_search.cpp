#include "scan/lib_search.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/dir.h"
#include "scan/block_maker.h"

namespace tarnwick {

std::string LocalTextureFolder(const std::string& folder) {
  const std::string separator = platform::kPathSeparator;
  const size_t at = folder.find(separator + "scenery" + separator);
  if (at == std::string::npos) return {};
  return folder.substr(0, at + separator.size()) + "texture" + separator;
}

unsigned DefaultThreadCount(unsigned hardwareThreads) {
  constexpr unsigned kMostByDefault = 8;
  return std::clamp(hardwareThreads, 1u, kMostByDefault);
}

unsigned ReadAheadThreads(unsigned workers) {
  // A folder's listing takes a few tens of microseconds: a few threads keep ahead of 8 workers.
  return std::clamp(workers / 2, 1u, 4u);
}

Spin DefaultSpin(unsigned workers) {
  // Below 4 workers a short spin (some tens of microseconds) costs a little processor time and
  // saves at most a few per cent of the wall time. From 4 workers so short a spin is worth nothing,
  // one four times longer 4 to 8 per cent of the wall time for up to a fifth more processor time;
  // longer still buys a few per cent more for more processor time again (bench/README.md).
  constexpr int kShort = 4096;
  constexpr int kLong = 16384;
  return Spin{workers >= 4 ? kLong : kShort};
}

// What a slot of the work keeps of each of a block's buffers from file to file: a large file's
// block would otherwise hold its memory in its slot for the rest of the scan.
constexpr size_t kBlockMemoryKept = size_t{1} << 20;

// The committer and the threads that feed it, for one scan. The pipeline's workers and its
// committing thread use the other members, so it is stopped and joined before they go.
class TLibSearch::Work {
 public:
  Work(const ScanOptions& options, const std::string& root, std::unique_ptr<Committer> committer,
       platform::PresenceService& presence)
      : committer_(std::move(committer)),
        maker_(root, options.ShownRoot,
               LoadOptions{.AllowanceFloor = options.AllowanceFloor,
                           .WholeFileLimit = options.WholeFileLimit}),
        spin_(options.IdleSpin.value_or(DefaultSpin(options.Threads))),
        budget_(ScanBudget::kPerWorker * std::max(options.Threads, 1u)),
        workers_(MakeWorkers(options.Threads > 1 ? options.Threads : 0, claims_,
                             committer_->Tables(), presence, budget_)),
        pipeline_(
            options.Threads > 1 ? options.Threads : 0, size_t{4} * options.Threads,
            [this](size_t worker, FileJob& job, FileBlock& block) {
              maker_.Make(job, *workers_[worker], block);
              job.Local.reset();  // the area's listing goes as soon as its last file is made
              job.Global.reset();
            },
            [this](FileJob& job, FileBlock& block) {
              committer_->Commit(job, block);
              budget_.Committed(job.Number, block.Facts.BudgetHeld);
              // A slot keeps the memory of the blocks it holds, but not of a large one.
              block.LetGoAbove(kBlockMemoryKept);
            },
            spin_, options.ThreadsFrom.get()) {}
  // A worker may wait for the budget: the budget lets it go before the threads are joined.
  ~Work() {
    budget_.Stop();
    pipeline_.Stop();
  }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  void Submit(FileJob job) { pipeline_.Submit(std::move(job)); }
  // Once every block is committed the threads go, and the committer is the caller's again.
  std::unique_ptr<Committer> Finish() {
    pipeline_.Finish();
    pipeline_.Stop();
    return std::move(committer_);
  }
  Spin IdleSpin() const { return spin_; }
  // When the host started fewer threads than asked: how many it started, and why not more.
  bool ThreadsShort() const { return !pipeline_.StartFailure().empty(); }
  size_t ThreadsStarted() const { return pipeline_.Workers(); }
  const std::string& WhyThreadsShort() const { return pipeline_.StartFailure(); }

 private:
  // One worker per thread; the pipeline run inline has one, which makes every block in order.
  static std::vector<std::unique_ptr<Worker>> MakeWorkers(unsigned threads, SpellingClaims& claims,
                                                          ScanTables& tables,
                                                          platform::PresenceService& presence,
                                                          ScanBudget& budget) {
    std::vector<std::unique_ptr<Worker>> workers;
    if (threads == 0) {
      workers.push_back(std::make_unique<Worker>(nullptr, tables, presence, budget));
    }
    for (unsigned i = 0; i < threads; ++i) {
      workers.push_back(std::make_unique<Worker>(&claims, tables, presence, budget));
    }
    return workers;
  }

  std::unique_ptr<Committer> committer_;
  const BlockMaker maker_;
  const Spin spin_;
  SpellingClaims claims_;  // shared by the workers; made for threads
  ScanBudget budget_;      // shared by the workers' loads
  std::vector<std::unique_ptr<Worker>> workers_;
  OrderedWork<FileJob, FileBlock> pipeline_;
};

TLibSearch::TLibSearch(ScanOptions options)
    : TFileSearchObj(options.PassOverPseudoFolders),
      options_(std::move(options)),
      reports_(options_.Reports ? std::move(options_.Reports) : CurrentFolderReports()),
      committer_(std::make_unique<Committer>(
          reports_->Create(ScanReport::PerFile),
          options_.OnFileHandled ? options_.OnFileHandled : [] { platform::ConsoleWrite("."); },
          ScanSummary(options_.SummaryOfEveryPath))),
      presence_(std::make_shared<platform::PresenceService>()) {
  // A threaded scan lists the folders ahead of the walk, and beside each the texture folder its
  // files are looked up in, so that no worker waits for that listing.
  if (options_.Threads > 1) {
    ReadAhead(
        ReadAheadThreads(options_.Threads),
        [presence = presence_](const std::string& folder) -> std::shared_ptr<const void> {
          const std::string local = LocalTextureFolder(folder);
          if (local.empty()) return nullptr;
          std::shared_ptr<const platform::PresenceFolder> textures = presence->Folder(local);
          textures->Prepare();
          return textures;
        },
        options_.ThreadsFrom.get());
  }
}

TLibSearch::~TLibSearch() {
  // The threads stop before anything they use goes.
  work_.reset();
}

const ScanSummary& TLibSearch::Scan(const std::string& root) {
  root_ = root;
  textureRoot_ = options_.TextureRoot.empty() ? root + "texture" + platform::kPathSeparator
                                              : options_.TextureRoot;
  work_ = std::make_unique<Work>(options_, root, std::move(committer_), *presence_);
  SearchTree(root, "*.bgl");
  const Spin spin = work_->IdleSpin();
  const bool threadsShort = work_->ThreadsShort();
  const size_t threadsStarted = work_->ThreadsStarted();
  const std::string whyShort = work_->WhyThreadsShort();
  std::unique_ptr<Committer> committer = work_->Finish();
  // The workers' buffers and answers go before the summaries are formed.
  work_.reset();
  localFolder_.reset();
  globalFolder_.reset();
  ScanSummary& summary = committer->Summary();
  if (!rootNotListed_.empty()) {
    // Nothing was scanned: the reports of an earlier run stay as they are.
    summary_ = std::move(summary);
    return summary_;
  }
  if (threadsShort) summary.ThreadsStarted(options_.Threads, threadsStarted, whyShort);
  if (const std::string local = LocalTextureFolder(root); !local.empty()) {
    summary.ScanFolderBelowScenery(local);
  }
  WriteSummaries(*committer, spin);
  summary_ = std::move(summary);
  return summary_;
}

void TLibSearch::WriteSummaries(Committer& committer, Spin spin) {
  // The per-file report is written out and checked first: a fatal error then always names the
  // first report that failed, and every report before it is complete.
  committer.CloseReport();
  // The texture list is put in order on a thread of its own while the GUIDs are gathered and
  // written (else as it is written).
  const Threads threads =
      committer.SummaryThreads(Threads(options_.Threads, options_.ThreadsFrom.get()));
  {
    ThreadGroup ordering(threads.Source);
    std::exception_ptr orderingFailed;
    if (threads.Count > 1) {
      try {
        ordering.Start([&committer, &orderingFailed] {
          try {
            committer.OrderTextures();
          } catch (...) {
            orderingFailed = std::current_exception();
          }
        });
      } catch (const std::system_error&) {
      }
    }
    committer.GatherTables(threads);
    platform::TextFile guids = reports_->Create(ScanReport::Guids);
    committer.WriteGuidReport(guids, threads, spin);
    guids.Close();
    ordering.Join();
    if (orderingFailed) std::rethrow_exception(orderingFailed);
  }
  platform::TextFile textures = reports_->Create(ScanReport::Textures);
  committer.WriteTextureReport(textures, threads, spin);
  textures.Close();
  platform::TextFile placements = reports_->Create(ScanReport::Placements);
  committer.WritePlacementReport(placements, threads, spin);
  placements.Close();
  reports_->PutInPlace();
  committer.SummarizePlacements();
}

void TLibSearch::SearchDir(const std::string& folder, const std::string& mask) {
  localTextureDir_ = LocalTextureFolder(folder);
  FollowTextureFolders();
  TFileSearchObj::SearchDir(folder, mask);
}

void TLibSearch::FollowTextureFolders() {
  // A listing is held as long as a file of its area may still be asked about: by the walk until
  // it leaves the area, and by each job of the area until its block is made.
  if (!localFolder_ || localFolder_->Path() != localTextureDir_) {
    localFolder_ = presence_->Folder(localTextureDir_);
  }
  if (!globalFolder_ || globalFolder_->Path() != textureRoot_) {
    globalFolder_ = presence_->Folder(textureRoot_);
  }
}

void TLibSearch::FolderNotListed(const std::string& folder, const std::string& why) {
  if (folder == root_) {
    rootNotListed_ = why;
    return;
  }
  Submit(FileJob{0, folder, why, nullptr, nullptr});
}

const std::string& TLibSearch::RootNotListed() const {
  return rootNotListed_;
}

void TLibSearch::FoundFile(const std::string& folder, const std::string& name) {
  // A caller that lists files without the walk's folder pass has no folders yet.
  if (!localFolder_) FollowTextureFolders();
  Submit(FileJob{0, folder + name, {}, localFolder_, globalFolder_});
}

void TLibSearch::Submit(FileJob job) {
  // Files reach the work only during Scan.
  if (!work_) return;
  job.Number = nextNumber_++;
  work_->Submit(std::move(job));
}

}  // namespace tarnwick
