#include "scan/block_maker.h"

#include <array>
#include <memory>
#include <new>
#include <utility>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "platform/guid.h"
#include "platform/names.h"
#include "render/file_render.h"
#include "scan/give_back.h"
#include "scan/guid_digits.h"

namespace tarnwick {

namespace {

// The file's model data, loaded into images; null when the load ran out of memory: a damaged file
// can make a load ask for more than the host gives, which is the file's fault, not the run's. The
// memory the load took goes with it.
std::unique_ptr<const TNewBGL> LoadModels(const std::string& path, int32_t& result,
                                          LoadOptions options, ImageBuffer& images,
                                          LoadBudget& budget) {
  options.Buffer = &images;
  options.Budget = &budget;
  try {
    return std::make_unique<const TNewBGL>(path, result, TBGLSectionKinds{TBGLSectionKind::Model},
                                           options);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// What a worker keeps of each of its buffers from file to file: a large file would otherwise
// hold its memory for the rest of the scan.
constexpr size_t kWorkerMemoryKept = size_t{1} << 20;

void Worker::Forget() {
  Guids.clear();
  Placements.clear();
  Spellings.clear();
  SpellingText.clear();
  TextureLines = 0;
}

void Worker::LetGoAbove(size_t bytes) {
  const auto letGo = [bytes](auto& buffer) {
    if (buffer.capacity() * sizeof(buffer[0]) > bytes) GiveBack(buffer);
  };
  letGo(Guids);
  letGo(Placements);
  letGo(Spellings);
  letGo(SpellingText);
}

BlockMaker::BlockMaker(std::string hostRoot, std::string shownRoot, const LoadOptions& load)
    : hostRoot_(std::move(hostRoot)),
      shownRoot_(shownRoot.empty() ? hostRoot_ : shownRoot),
      load_{.Reading = BglReading{.PlacedGuids = true},
            .AllowanceFloor = load.AllowanceFloor,
            .WholeFileLimit = load.WholeFileLimit} {}

std::string BlockMaker::ShownPath(const std::string& path) const {
  if (hostRoot_ == shownRoot_ || !path.starts_with(hostRoot_)) return path;
  return shownRoot_ + path.substr(hostRoot_.size());
}

void BlockMaker::Make(const FileJob& job, Worker& worker, FileBlock& block) const {
  block.Reset();
  worker.Forget();
  block.Facts.Number = job.Number;
  if (!job.NotListed.empty()) {
    block.Facts.Why = {ScanSummary::Reason::FolderNotListed, 0, job.NotListed};
    return;
  }
  {
    // The units the load draws stay drawn until the block is committed: the block's lines grow
    // with what the load made.
    ScanBudget::Account account(worker.Budget, job.Number);
    Load(job, worker, account, block);
    block.Facts.BudgetHeld = account.Held();
  }
  AddToTables(worker, block);
  worker.LetGoAbove(kWorkerMemoryKept);
}

void BlockMaker::Load(const FileJob& job, Worker& worker, LoadBudget& budget,
                      FileBlock& block) const {
  int32_t result = 0;
  // Everything read from the file lives only in this scope, whatever the result.
  const std::unique_ptr<const TNewBGL> bgl =
      LoadModels(job.Path, result, load_, worker.Images, budget);
  if (!bgl) {
    block.Facts.Why = {ScanSummary::Reason::OutOfMemory, 0, {}};
    return;
  }
  if (result != kBglOk) {
    block.Facts.Why = ScanSummary::Classify(*bgl, result);
    return;
  }
  try {
    // Every file that loads counts its placements, library file or not.
    CountPlacements(*bgl, worker);
    block.Facts.Places = !worker.Placements.empty();
    if (bgl->LoadedKinds.Contains(TBGLSectionKind::Model)) {
      Form(job, *bgl, worker, block);
    } else {
      block.Facts.Why = ScanSummary::Classify(*bgl, result);
    }
    if (block.Facts.Places && block.ShownPath.empty()) {
      block.ShownPath = platform::ReportPath(ShownPath(job.Path));
    }
  } catch (const std::bad_alloc&) {
    // As for the load: the file is passed over, the run goes on. It adds nothing to the tables,
    // and the lookup forgets which spellings it met, since the file's may now be met first later.
    block.Reset();
    worker.Forget();
    worker.Lookup.Clear();
    block.Facts.Number = job.Number;
    block.Facts.Why = {ScanSummary::Reason::OutOfMemory, 0, {}};
  }
}

void BlockMaker::CountPlacements(const TNewBGL& bgl, Worker& worker) const {
  if (bgl.PlacedGuids.empty()) return;
  worker.PlacedIndex.Forget();
  for (const GuidBytes& guid : bgl.PlacedGuids) {
    const GuidDigits digits = DigitsOfGuid(guid);
    const uint64_t hash = HashDigits(digits);
    TaggedTable::Slot& slot = worker.PlacedIndex.Probe(
        hash, [&](uint32_t placed) { return worker.Placements[placed].Guid == guid; });
    if (slot.Index == 0) {
      worker.Placements.push_back({guid, 0});
      worker.PlacedIndex.Take(slot, static_cast<uint32_t>(worker.Placements.size() - 1), hash);
    }
    ++worker.Placements[slot.Index - 1].Count;
  }
}

void BlockMaker::Form(const FileJob& job, const TNewBGL& bgl, Worker& worker,
                      FileBlock& block) const {
  block.Facts.Reported = true;
  // The reports show paths as the Windows build does; the file is opened by its host path.
  block.ShownPath = platform::ReportPath(ShownPath(job.Path));
  WriteFileLine(block.Lines, block.ShownPath);
  ForEachListedModel(bgl, [&](const TModelBGLItem& model) {
    // The GUID's text is formed once, for the report line; the tally keeps its bytes.
    const std::array<uint8_t, 16>& bytes = worker.Guids.emplace_back(ModelGuidBytes(model));
    std::array<char, platform::kGuidTextSize> text;
    platform::FormGuidText(bytes.data(), text.data());
    WriteModelLine(block.Lines, std::string_view(text.data(), text.size()), model);
    if (model.Textures.empty()) return;
    block.Lines.WriteLine(kTexturesHeading);
    // A glTF model's images may lie below the package's texture folder.
    const bool inPackage = model.ModelVersion == kModelVersionMsfs;
    if (inPackage) worker.Package.UseLibrary(job.Path);
    for (const std::string_view texture : model.Textures) {
      AddTextureLine(texture, inPackage, job, worker, block);
    }
  });
  block.Facts.Models = worker.Guids.size();
  worker.Package.Release();
}

void BlockMaker::AddTextureLine(std::string_view texture, bool inPackage, const FileJob& job,
                                Worker& worker, FileBlock& block) const {
  const TextureLookup::Answer answer =
      inPackage ? worker.Lookup.LookInPackage(texture, worker.Package, *job.Local, *job.Global)
                : worker.Lookup.Look(texture, *job.Local, *job.Global);
  ++(answer.Found ? block.Facts.Found : block.Facts.Missing);
  if (answer.UnknownIn != nullptr) {
    if (block.Facts.Unchecked++ == 0) {
      block.UncheckedFolder = answer.UnknownIn->Path();
      block.UncheckedWhy = answer.UnknownIn->UnknownReason();
    }
  } else if (answer.SameStem) {
    if (block.Facts.SameStem++ == 0) {
      block.StemMissing.assign(texture);
      block.StemPresent = worker.Lookup.SameStemFile(texture, *job.Local, *job.Global);
    }
  }
  // A spelling the lookup met before in the blocks it made is not new: those came earlier.
  if (answer.FirstMet) {
    worker.Spellings.push_back({static_cast<uint32_t>(worker.SpellingText.size()),
                                static_cast<uint32_t>(texture.size()), worker.TextureLines});
    worker.SpellingText.append(texture);
  }
  ++worker.TextureLines;
  WriteNameField(block.Lines, texture);
  block.Lines.WriteLine(answer.Found ? ",found" : ",missing");
}

void BlockMaker::AddToTables(Worker& worker, const FileBlock& block) const {
  const auto number = static_cast<uint32_t>(block.Facts.Number);
  ScanTables::Part& part = worker.Part;
  for (size_t i = 0; i < worker.Placements.size(); ++i) {
    part.Placements.Add(number, static_cast<uint32_t>(i), worker.Placements[i].Guid,
                        worker.Placements[i].Count);
  }
  part.Guids.AddBlock(number, worker.Guids);
  // A worker that sees only part of the walk claims the spellings new to it: a spelling an earlier
  // block holds is not new. The one that sees every block knows without claims.
  for (const Worker::Spelling& spelling : worker.Spellings) {
    const std::string_view text =
        std::string_view(worker.SpellingText).substr(spelling.At, spelling.Length);
    if (worker.Claims != nullptr && worker.Claims->Take(text, number) == nullptr) continue;
    // The texture list's key is made here, on the worker, for a name the block may bring.
    worker.Key.clear();
    worker.Comparer.AppendSortKey(text, worker.Key);
    worker.Textures.AddAt(text, worker.Key, {number, spelling.Line});
  }
}

}  // namespace tarnwick
