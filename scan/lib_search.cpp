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
      onFileHandled_([] { platform::ConsoleWrite("."); }) {}

TLibSearch::TLibSearch(platform::TextFile report, std::function<void()> onFileHandled)
    : Report(std::move(report)), onFileHandled_(std::move(onFileHandled)) {}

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
  TFileSearchObj::SearchDir(folder, mask);
}

void TLibSearch::FolderNotListed(const std::string& folder, const std::string& why) {
  summary_.PassedOver(ScanSummary::Reason::FolderNotListed, folder, why);
}

void TLibSearch::FoundFile(const std::string& folder, const std::string& name) {
  const std::string path = folder + name;
  summary_.FileMet();
  int32_t result = 0;
  // Everything read from the file lives only in this scope, whatever the result.
  const std::unique_ptr<const TNewBGL> bgl = LoadModels(path, result);
  if (!bgl) {
    summary_.PassedOver(ScanSummary::Reason::OutOfMemory, path);
    return;
  }
  if (result == kBglOk && ReportFile(path, *bgl)) return;
  summary_.PassedOverLoad(*bgl, result, path);
}

std::unique_ptr<const TNewBGL> TLibSearch::LoadModels(const std::string& path, int32_t& result) {
  // A damaged file can make a load ask for more memory than the host gives: the file's fault,
  // not the run's. The memory the load took goes with it.
  try {
    return std::make_unique<const TNewBGL>(path, result, TBGLSectionKinds{TBGLSectionKind::Model},
                                           images_);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool TLibSearch::ReportFile(const std::string& path, const TNewBGL& bgl) {
  if (!bgl.LoadedKinds.Contains(TBGLSectionKind::Model)) return false;
  const TNewBGLSection* section = bgl.FindSection(TBGLSectionKind::Model);
  if (section == nullptr) return false;

  if (onFileHandled_) onFileHandled_();
  summary_.FileReported();
  // The reports show paths as the Windows build does; the file is opened by its host path.
  const std::string shown = platform::ReportPath(ShownPath(path));
  Report.Write("BGL file:,");
  Report.WriteField(shown);
  Report.WriteLine();
  // Only the first group is listed; a section without groups lists no model.
  const TBGLGroup* group = ListedModelGroup(bgl);
  if (group == nullptr) return true;
  for (size_t i = 0; i < ListedModelCount(*group); ++i) {
    // A Model group's records are model records, made only by the reader's factory.
    if (const auto* model = dynamic_cast<const TModelBGLItem*>(group->Items[i].get())) {
      ReportModel(shown, *model);
    }
  }
  return true;
}

void TLibSearch::ReportModel(const std::string& shownPath, const TModelBGLItem& model) {
  // The GUID's text is formed once, for the report line; the tally keeps its bytes.
  const std::array<uint8_t, 16> bytes = ModelGuidBytes(model);
  std::array<char, platform::kGuidTextSize> text;
  platform::FormGuidText(bytes.data(), text.data());
  GuidList.AddGuid(bytes, shownPath);
  summary_.ModelListed();
  WriteModelLine(Report, std::string_view(text.data(), text.size()), model);
  if (model.Textures.empty()) return;
  Report.WriteLine("required textures:");
  for (const std::string_view texture : model.Textures) {
    const bool found = TakeTexture(texture);
    summary_.TextureLine(found);
    Report.WriteField(texture);
    Report.WriteLine(found ? ",found" : ",missing");
  }
}

bool TLibSearch::TakeTexture(std::string_view texture) {
  // Each spelling is added to the list once: most names recur.
  const TextureLookup::Answer answer = lookup_.Look(texture, LocalTextureDir, TextureRoot);
  if (answer.FirstMet) Textures.Add(texture);
  return answer.Found;
}

void TLibSearch::WriteGuidSummary(platform::TextFile& out) const {
  out.WriteLine("Tarnwick - GUID occurence list");
  out.WriteLine("GUID,occurences,BGL files");
  GuidList.WriteEntries(out);
}

void TLibSearch::WriteTextureSummary(platform::TextFile& out) const {
  out.WriteLine("Tarnwick - texture list");
  Textures.WriteEntries(out);
}

void TLibSearch::WriteSummaries() {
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
  Textures.Clear();
  GuidList.Clear();
  lookup_.Clear();
  Report.Close();  // already closed after WriteSummaries
}

}  // namespace tarnwick
