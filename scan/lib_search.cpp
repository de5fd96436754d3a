#include "scan/lib_search.h"

namespace tarnwick {

namespace {

constexpr const char* kReportName = "tarnwick.csv";
constexpr const char* kGuidReportName = "tarnwick_g.csv";
constexpr const char* kTextureReportName = "tarnwick_t.csv";

}  // namespace

TLibSearch::TLibSearch() : Report(platform::TextFile::Create(kReportName)) {}

void TLibSearch::FoundFile(const std::string& /*folder*/, const std::string& /*name*/) {}

void TLibSearch::SearchDir(const std::string& folder, const std::string& mask) {
  TFileSearchObj::SearchDir(folder, mask);
}

void TLibSearch::WriteSummaries() {
  platform::TextFile guids = platform::TextFile::Create(kGuidReportName);
  guids.WriteLine("Tarnwick - GUID occurence list");
  guids.WriteLine("GUID,occurences,BGL files");
  for (const std::string& entry : GuidList) guids.WriteLine(entry);
  guids.Close();

  platform::TextFile textures = platform::TextFile::Create(kTextureReportName);
  textures.WriteLine("Tarnwick - texture list");
  for (const std::string& entry : Textures) textures.WriteLine(entry);
  textures.Close();
}

void TLibSearch::Finish() {
  Textures.clear();
  GuidList.clear();
  Report.Close();
}

}  // namespace tarnwick
