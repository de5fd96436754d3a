// Fuzz target: the bytes as a BGL file, loaded for model data with the list of placed GUIDs as the
// library scan loads it, and turned into report lines, the GUID tally and the texture list as the
// scan does; then both summaries are written. The file is reported twice under two paths, as two
// files of one tree holding the same models would be.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bgl/bgl_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/textfile.h"
#include "scan/lib_search.h"
#include "tests/support/recording_notifier.h"

namespace {

using namespace tarnwick;

// The scan with texture folders that do not exist, so that no texture is found and the outcome
// does not depend on the folder the fuzzer runs in.
class FuzzScan : public TLibSearch {
 public:
  FuzzScan(std::string& report, int& dots)
      : TLibSearch(platform::TextFile(std::make_unique<platform::MemorySink>(report), "report"),
                   [&dots] { ++dots; }) {
    TextureRoot = "/nonexistent-tarnwick-fuzz/texture/";
    LocalTextureDir = "/nonexistent-tarnwick-fuzz/scenery/texture/";
  }
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fixture::RecordingNotifier notifier;
  int32_t result = 1;
  const TNewBGL bgl("a.bgl", std::vector<uint8_t>(data, data + size), result,
                    TBGLSectionKinds{TBGLSectionKind::Model}, notifier, fuzz::kAllowanceFloor,
                    BglReading{.PlacedGuids = true});
  // Only model-data sections are loaded, so no notice can be shown.
  if (!notifier.Notices.empty()) std::abort();
  if (!IsLoadResult(result)) std::abort();
  // Placed GUIDs come only with a load that succeeds.
  if (result != kBglOk) {
    if (!bgl.PlacedGuids.empty()) std::abort();
    return 0;
  }

  std::string report;
  int dots = 0;
  FuzzScan scan(report, dots);
  const bool first = scan.ReportFile("a.bgl", bgl);
  const bool second = scan.ReportFile("b.bgl", bgl);
  std::string summaries;
  platform::TextFile out(std::make_unique<platform::MemorySink>(summaries), "summaries");
  scan.WriteGuidSummary(out);
  scan.WriteTextureSummary(out);
  out.Close();
  scan.Finish();  // closes the report, which writes out its buffer

  // A handled file gets one dot and a block that starts with its file line; the same content
  // gives the same block under another path.
  if (first != second || dots != (first ? 2 : 0)) std::abort();
  if (!first) {
    if (!report.empty()) std::abort();
    return 0;
  }
  constexpr std::string_view kLineA = "BGL file:,a.bgl\r\n";
  constexpr std::string_view kLineB = "BGL file:,b.bgl\r\n";
  const std::string_view text(report);
  if ((text.size() - 2 * kLineA.size()) % 2 != 0) std::abort();
  const size_t body = (text.size() - 2 * kLineA.size()) / 2;
  if (!StartsWith(text, kLineA) || text.substr(kLineA.size() + body, kLineB.size()) != kLineB ||
      text.substr(kLineA.size(), body) != text.substr(2 * kLineA.size() + body)) {
    std::abort();
  }
  return 0;
}
