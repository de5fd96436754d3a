#include "scan/lib_search.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/guid.h"
#include "platform/names.h"
#include "render/file_render.h"

namespace tarnwick {

namespace {

// In the order written.
const char* const kReportNames[] = {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv"};
constexpr size_t kGuidReport = 1;
constexpr size_t kTextureReport = 2;

}  // namespace

std::string LocalTextureFolder(const std::string& folder) {
  const std::string separator = platform::kPathSeparator;
  const size_t at = folder.find(separator + "scenery" + separator);
  if (at == std::string::npos) return {};
  return folder.substr(0, at + separator.size()) + "texture" + separator;
}

TLibSearch::TLibSearch()
    : TLibSearch(std::make_unique<platform::ReportSet>(
          std::vector<std::string>(std::begin(kReportNames), std::end(kReportNames)))) {}

TLibSearch::TLibSearch(std::unique_ptr<platform::ReportSet> reports)
    : reports_(std::move(reports)),
      Report(reports_->Create(0)),
      onFileHandled_([] { platform::ConsoleWrite("."); }),
      presence_(std::make_shared<platform::PresenceService>()),
      own_(TextureLookup()) {}

TLibSearch::TLibSearch(platform::TextFile report, std::function<void()> onFileHandled)
    : Report(std::move(report)),
      onFileHandled_(std::move(onFileHandled)),
      presence_(std::make_shared<platform::PresenceService>()),
      own_(TextureLookup()) {}

TLibSearch::~TLibSearch() = default;

void TLibSearch::UseThreads(unsigned threads) {
  threads_ = threads > 0 ? threads : 1;
}

void TLibSearch::ShowRootAs(std::string hostRoot, std::string shownRoot) {
  hostRoot_ = std::move(hostRoot);
  shownRoot_ = std::move(shownRoot);
}

std::string TLibSearch::ShownPath(const std::string& path) const {
  if (hostRoot_ == shownRoot_ || !path.starts_with(hostRoot_)) return path;
  return shownRoot_ + path.substr(hostRoot_.size());
}

void TLibSearch::SearchDir(const std::string& folder, const std::string& mask) {
  LocalTextureDir = LocalTextureFolder(folder);
  FollowTextureFolders();
  TFileSearchObj::SearchDir(folder, mask);
}

void TLibSearch::FollowTextureFolders() {
  // A listing is held as long as a file of its area may still be asked about: by the walk until
  // it leaves the area, and by each job of the area until its block is made.
  if (!localFolder_ || localFolder_->Path() != LocalTextureDir) {
    localFolder_ = presence_->Folder(LocalTextureDir);
  }
  if (!globalFolder_ || globalFolder_->Path() != TextureRoot) {
    globalFolder_ = presence_->Folder(TextureRoot);
  }
}

void TLibSearch::WalkEnded() {
  if (!work_) return;
  work_->Finish();
  // The workers' buffers and answers go before the summaries are formed; a later walk makes new
  // ones.
  work_.reset();
  workers_.clear();
}

void TLibSearch::FolderNotListed(const std::string& folder, const std::string& why) {
  // With workers, the summary is the committing thread's: the folder goes there in its turn.
  if (work_) {
    work_->Submit(FileJob{nextNumber_++, folder, why, nullptr, nullptr});
    return;
  }
  summary_.PassedOver(ScanSummary::Reason::FolderNotListed, folder, why);
}

void TLibSearch::FoundFile(const std::string& folder, const std::string& name) {
  // A caller that lists files without the walk's folder pass has no folders yet.
  if (!localFolder_) FollowTextureFolders();
  FileJob job{nextNumber_++, folder + name, {}, localFolder_, globalFolder_};
  if (threads_ <= 1) {
    MakeBlock(job, own_, block_);
    CommitBlock(job.Path, block_);
    return;
  }
  if (!work_) {
    claims_ = std::make_unique<SpellingClaims>();
    // Each worker's answers hold one area's spellings at a time: the memory of many workers does
    // not grow with the tree.
    for (unsigned i = 0; i < threads_; ++i) {
      workers_.push_back(std::make_unique<Worker>(TextureLookup(TextureLookup::Keep::ForTheArea)));
    }
    work_ = std::make_unique<OrderedWork<FileJob, FileBlock>>(
        threads_, size_t{4} * threads_,
        [this](size_t worker, FileJob& next, FileBlock& block) {
          MakeBlock(next, *workers_[worker], block);
          next.Local.reset();  // the area's listing goes as soon as its last file is made
          next.Global.reset();
        },
        [this](FileJob& done, FileBlock& block) { CommitBlock(done.Path, block); });
  }
  work_->Submit(std::move(job));
}

namespace {

// The file's model data, loaded into images; null when the load ran out of memory: a damaged file
// can make a load ask for more than the host gives, which is the file's fault, not the run's. The
// memory the load took goes with it.
std::unique_ptr<const TNewBGL> LoadModels(const std::string& path, int32_t& result,
                                          ImageBuffer& images) {
  try {
    return std::make_unique<const TNewBGL>(path, result, TBGLSectionKinds{TBGLSectionKind::Model},
                                           images);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void TLibSearch::MakeBlock(const FileJob& job, Worker& worker, FileBlock& block) const {
  block.Clear();
  if (!job.NotListed.empty()) {
    block.Why = {ScanSummary::Reason::FolderNotListed, 0, job.NotListed};
    return;
  }
  int32_t result = 0;
  // Everything read from the file lives only in this scope, whatever the result.
  const std::unique_ptr<const TNewBGL> bgl = LoadModels(job.Path, result, worker.Images);
  if (!bgl) {
    block.Why = {ScanSummary::Reason::OutOfMemory, 0, {}};
    return;
  }
  if (result == kBglOk && bgl->LoadedKinds.Contains(TBGLSectionKind::Model)) {
    block.Number = job.Number;
    FormBlock(job.Path, *bgl, *job.Local, *job.Global, worker, block);
    return;
  }
  block.Why = ScanSummary::Classify(*bgl, result);
}

void TLibSearch::FormBlock(const std::string& path, const TNewBGL& bgl,
                           const platform::PresenceFolder& local,
                           const platform::PresenceFolder& global, Worker& worker,
                           FileBlock& block) const {
  block.Reported = true;
  block.FirstMetKnown = threads_ <= 1;
  // The reports show paths as the Windows build does; the file is opened by its host path.
  block.ShownPath = platform::ReportPath(ShownPath(path));
  WriteFileLine(block.Lines, block.ShownPath);
  ForEachListedModel(bgl, [&](const TModelBGLItem& model) {
    // The GUID's text is formed once, for the report line; the tally keeps its bytes.
    const std::array<uint8_t, 16>& bytes = block.Guids.emplace_back(ModelGuidBytes(model));
    std::array<char, platform::kGuidTextSize> text;
    platform::FormGuidText(bytes.data(), text.data());
    WriteModelLine(block.Lines, std::string_view(text.data(), text.size()), model);
    if (model.Textures.empty()) return;
    block.Lines.WriteLine(kTexturesHeading);
    for (const std::string_view texture : model.Textures) {
      const TextureLookup::Answer answer = worker.Lookup.Look(texture, local, global);
      // A spelling the lookup met before in the blocks it made is no claim: those came earlier.
      const SpellingClaims::Claim* claim =
          !block.FirstMetKnown && answer.FirstMet ? claims_->Take(texture, block.Number) : nullptr;
      block.AddTexture(texture, answer.Found, answer.FirstMet, claim);
      if (claim != nullptr) {
        // The texture list's key is made here, on the worker, for a name the block may bring.
        worker.Comparer.AppendSortKey(texture, block.Keys);
        block.Textures.back().KeyLength =
            static_cast<uint32_t>(block.Keys.size() - block.Textures.back().KeyAt);
      }
      block.Lines.WriteField(texture);
      block.Lines.WriteLine(answer.Found ? ",found" : ",missing");
    }
  });
}

void TLibSearch::CommitBlock(const std::string& path, FileBlock& block) {
  if (block.Why.Why != ScanSummary::Reason::FolderNotListed) summary_.FileMet();
  if (!block.Reported) {
    summary_.PassedOver(block.Why, path);
    return;
  }
  if (onFileHandled_) onFileHandled_();
  summary_.FileReported();
  Report.Write(block.Lines.Text());
  for (const std::array<uint8_t, 16>& guid : block.Guids) GuidList.AddGuid(guid, block.ShownPath);
  summary_.ModelsListed(block.Guids.size());
  summary_.TextureLines(block.Found, block.Missing);
  // Each spelling is added to the list once, in walk order: most names recur.
  for (const FileBlock::Texture& texture : block.Textures) {
    const std::string_view name = block.TextureName(texture);
    if (block.FirstMetKnown) {
      if (texture.FirstMet) Textures.Add(name);
    } else if (texture.Claim != nullptr && texture.Claim->FirstIn(block.Number)) {
      Textures.AddWithKey(name, block.Key(texture));
    }
  }
}

bool TLibSearch::ReportFile(const std::string& path, const TNewBGL& bgl) {
  if (!bgl.LoadedKinds.Contains(TBGLSectionKind::Model)) return false;
  FollowTextureFolders();
  block_.Clear();
  block_.Number = nextNumber_++;
  FormBlock(path, bgl, *localFolder_, *globalFolder_, own_, block_);
  CommitBlock(path, block_);
  return true;
}

void TLibSearch::WriteGuidSummary(platform::TextFile& out) const {
  out.WriteLine("Tarnwick - GUID occurence list");
  out.WriteLine("GUID,occurences,BGL files");
  GuidList.WriteEntries(out, threads_);
}

void TLibSearch::WriteTextureSummary(platform::TextFile& out) const {
  out.WriteLine("Tarnwick - texture list");
  Textures.WriteEntries(out);
}

void TLibSearch::WriteSummaries() {
  if (work_) work_->Finish();
  // The per-file report is written out and checked first: a fatal error then always names the
  // first report that failed, and every report before it is complete.
  Report.Close();
  platform::TextFile guids = CreateSummary(kGuidReport);
  WriteGuidSummary(guids);
  guids.Close();

  platform::TextFile textures = CreateSummary(kTextureReport);
  WriteTextureSummary(textures);
  textures.Close();
  if (reports_) reports_->PutInPlace();
}

platform::TextFile TLibSearch::CreateSummary(size_t index) {
  return reports_ ? reports_->Create(index) : platform::TextFile::Create(kReportNames[index]);
}

void TLibSearch::Finish() {
  if (work_) work_->Finish();
  work_.reset();
  workers_.clear();
  Textures.Clear();
  GuidList.Clear();
  claims_.reset();
  own_.Lookup.Clear();
  localFolder_.reset();
  globalFolder_.reset();
  Report.Close();  // already closed after WriteSummaries
}

}  // namespace tarnwick
