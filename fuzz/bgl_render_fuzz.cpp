// Fuzz target: the bytes as a BGL file, every section kind loaded, every loaded record rendered.
// Rendering runs whatever the result, since a failed load keeps the records read before it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "tests/support/recording_notifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarnwick;
  fixture::RecordingNotifier notifier;
  int32_t result = 1;
  const TNewBGL bgl("fuzz.bgl", std::vector<uint8_t>(data, data + size), result,
                    TBGLSectionKinds{TBGLSectionKind::AnySection}, notifier, fuzz::kAllowanceFloor);
  // One result code of the known set, and only the one notice text.
  if (!IsLoadResult(result)) std::abort();
  for (const std::string& notice : notifier.Notices) {
    if (notice != "Boundary/Geopol") std::abort();
  }

  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "fuzz output");
  RenderRecords(bgl, out);
  out.Close();
  return 0;
}
