// Fuzz target: the bytes as a BGL file in a tree on a RAM folder, scanned as the program scans
// (TLibSearch::Scan), its reports in memory. The file stands twice in the tree under two names,
// as two files of one tree holding the same models would.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scan/lib_search.h"
#include "tests/support/bgl_builder.h"

namespace {

using namespace tarnwick;
namespace fs = std::filesystem;

// The tree of this process: below /dev/shm where there is one, so that no input touches a disk.
const fs::path& TreeFolder() {
  static const fs::path folder = [] {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path tree = base / ("tarnwick-fuzz-" + std::to_string(getpid()));
    fs::create_directories(tree);
    return tree;
  }();
  return folder;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& tree = TreeFolder();
  const std::vector<uint8_t> bytes(data, data + size);
  if (!fixture::WriteFileBytes((tree / "a.bgl").string(), bytes) ||
      !fixture::WriteFileBytes((tree / "b.bgl").string(), bytes)) {
    std::abort();
  }
  MemoryReports::Texts texts;
  int dots = 0;
  ScanOptions options;
  options.Reports = std::make_unique<MemoryReports>(texts);
  options.OnFileHandled = [&dots] { ++dots; };
  // Texture folders that do not exist: no texture is found, whatever folder the fuzzer runs in.
  options.TextureRoot = "/nonexistent-tarnwick-fuzz/texture/";
  const std::string root = tree.string() + "/";
  TLibSearch(std::move(options)).Scan(root);
  if (!texts.Placed) std::abort();

  // Both files are handled or neither; a handled file gets one dot and a block that starts with
  // its file line; the same content gives the same block under another path.
  const std::string_view report = texts[ScanReport::PerFile];
  if (dots != 0 && dots != 2) std::abort();
  if (dots == 0) {
    if (!report.empty()) std::abort();
    return 0;
  }
  const std::string lineA = "BGL file:," + root + "a.bgl\r\n";
  const std::string lineB = "BGL file:," + root + "b.bgl\r\n";
  if ((report.size() - 2 * lineA.size()) % 2 != 0) std::abort();
  const size_t body = (report.size() - 2 * lineA.size()) / 2;
  if (!StartsWith(report, lineA) || report.substr(lineA.size() + body, lineB.size()) != lineB ||
      report.substr(lineA.size(), body) != report.substr(2 * lineA.size() + body)) {
    std::abort();
  }
  return 0;
}
