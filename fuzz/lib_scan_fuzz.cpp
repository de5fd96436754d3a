// Fuzz target: the library scan over a small tree on a RAM folder, run as the program runs it
// (TLibSearch::Scan), once on one thread and once on three; the two runs must write the same bytes.
//
// The input describes the tree (fuzz/tree_input.h): options, then entries of a kind, a path and a
// body: files of any bytes (BGL files, textures, anything), folders, links within the tree and
// files made 4 GiB long. A path that begins "reports/" lies in the folder the reports are written
// to, so that earlier reports, files earlier runs left and names taken by folders or links meet
// the report set; any other path lies in the scanned tree.
//
// Bounded work per input: the tree holds at most fuzz::kMostFolders folders (fuzz/tree_input.h),
// each file's body is loaded from memory as the scan loads a file (model data, placements, the
// targets' allowance floor), and an input that may make the walk meet more than kMostFiles BGL
// files, or list more than kMostModels models or kMostTextureNames texture names in all, is not
// scanned. Every link counts as one more meeting of the file that lists the
// most, so the bound holds whatever the links lead to. Per process, the tree is made once and then
// changed where the next input differs (fuzz::TreeMaker), the threads of the threaded scans are
// kept (test_support::KeptThreads), and the walk is spared the pseudo-folder table, which could
// only keep it out of the RAM folder.
//
// Then the two scans, on the same tree, each idle thread sleeping at once:
//  - one thread, every file read whole; the reports in memory or, as an option of the input asks,
//    written as the program writes them: the report folder locked, what an earlier run left
//    recovered, the report set put in place;
//  - three threads, every file read in pages where the input asks, the reports in memory.
// Findings beyond the sanitizers (a message, then abort): the runs' reports (all four), summaries
// or dots differ; the scan folder cannot be listed; the walk met fewer BGL files than the tree
// holds outside hidden folders; a run that fails did not leave the earlier reports as they were;
// a run leaves files of its own in the report folder.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/tree_input.h"
#include "platform/fatal.h"
#include "platform/report_set.h"
#include "platform/staging.h"
#include "platform/wildcard.h"
#include "render/file_render.h"
#include "scan/lib_search.h"
#include "tests/support/kept_threads.h"

namespace {

using namespace tarnwick;
namespace fs = std::filesystem;

// The bounds of one input's work.
constexpr size_t kMostFiles = 8;
constexpr uint64_t kMostModels = 64;
constexpr uint64_t kMostTextureNames = 512;

// This process's folders: below /dev/shm where there is one, so that no input touches a disk; the
// base goes when the process ends.
struct Folders {
  Folders() {
    Base = fuzz::RamPath("tarnwick-fuzz-");
    Tree = Base / "tree";
    Reports = Base / "reports";
    Root = Tree.string() + "/";
    for (const char* report : kScanReportNames) ReportPaths.push_back((Reports / report).string());
    fs::create_directories(Base);
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(Base, ignored);
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;

  fs::path Base;
  fs::path Tree;
  fs::path Reports;
  std::string Root;  // the scan root: the tree with its separator
  std::vector<std::string> ReportPaths;
};

const Folders& TheFolders() {
  static const Folders folders;
  return folders;
}

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "lib_scan: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The threads of every threaded scan of the process, kept from input to input: under the
// sanitizers a thread's start and end cost more than the scan of a small tree.
std::shared_ptr<ThreadSource> TheThreads() {
  static const std::shared_ptr<ThreadSource> threads =
      std::make_shared<test_support::KeptThreads>();
  return threads;
}

// The reports of a scan in a folder of paths, as the program writes them to the current folder.
class FolderReports : public ReportTarget {
 public:
  explicit FolderReports(std::vector<std::string> paths) : reports_(std::move(paths)) {}
  platform::TextFile Create(ScanReport report) override {
    return reports_.Create(static_cast<size_t>(report));
  }
  void PutInPlace() override { reports_.PutInPlace(); }

 private:
  platform::ReportSet reports_;
};

// What a run shows: its four reports, its summary's lines, its dots.
struct Outcome {
  std::array<std::string, kScanReportCount> Reports;
  std::string Summary;
  int Dots = 0;
};

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScanOptions Options(const fuzz::TreeInput& input, unsigned threads, int& dots) {
  ScanOptions options;
  options.Threads = threads;
  options.OnFileHandled = [&dots] { ++dots; };
  // Idle threads sleep at once: a spin costs the other workers' time, and which of its lines a run
  // meets is chance, which the fuzzer would take for new behaviour.
  options.IdleSpin = Spin{0};
  options.SummaryOfEveryPath = input.EveryPath;
  // A root that needs quoting in the reports, and a "scenery" part that is no folder of the walk.
  if (input.OtherRoot) options.ShownRoot = "/Flight \"Sim\", X/scenery/";
  options.PassOverPseudoFolders = false;
  options.ThreadsFrom = TheThreads();
  options.AllowanceFloor = fuzz::kAllowanceFloor;
  return options;
}

// What a file's body lists, loaded as the scan loads a file.
struct Listed {
  uint64_t Models = 0;
  uint64_t Textures = 0;
};

Listed ListedBy(const std::string& body) {
  Listed listed;
  int32_t result = 1;
  try {
    const TNewBGL bgl("fuzz.bgl", std::vector<uint8_t>(body.begin(), body.end()), result,
                      TBGLSectionKinds{TBGLSectionKind::Model},
                      LoadOptions{.Reading = BglReading{.PlacedGuids = true},
                                  .AllowanceFloor = fuzz::kAllowanceFloor});
    if (result != kBglOk) return {};
    ForEachListedModel(bgl, [&](const TModelBGLItem& model) {
      ++listed.Models;
      listed.Textures += model.Textures.size();
    });
  } catch (const std::bad_alloc&) {
    return {};  // the scan passes it over too
  }
  return listed;
}

// Whether the scan of the tree stays within the bounds: every BGL file of the tree met once, and
// every link as one more meeting of the file that lists the most. A long file is refused as too
// large wherever it is met. What each body lists is kept for the next input, which mostly differs
// in one entry.
bool WithinBounds(const fuzz::Placed& places) {
  static std::map<std::string, Listed> known;
  std::map<std::string, Listed> listedNow;
  uint64_t files = 0;
  uint64_t links = 0;
  Listed all;
  Listed most;
  for (const auto& [place, entry] : places) {
    if (place.starts_with("reports/")) continue;
    if (entry.Kind == fuzz::EntryKind::Link) ++links;
    if (entry.Kind != fuzz::EntryKind::File) continue;
    const auto before = known.find(entry.Body);
    const Listed listed = before != known.end() ? before->second : ListedBy(entry.Body);
    listedNow.emplace(entry.Body, listed);
    most.Models = std::max(most.Models, listed.Models);
    most.Textures = std::max(most.Textures, listed.Textures);
    if (!platform::WildcardMatch("*.bgl", place.substr(place.rfind('/') + 1))) continue;
    ++files;
    all.Models += listed.Models;
    all.Textures += listed.Textures;
  }
  known = std::move(listedNow);
  return files + links <= kMostFiles && all.Models + links * most.Models <= kMostModels &&
         all.Textures + links * most.Textures <= kMostTextureNames;
}

std::string SummaryText(const ScanSummary& summary) {
  std::string text;
  summary.WriteLines([&text](std::string_view line) {
    text += line;
    text += '\n';
  });
  return text;
}

// The run of one thread, every file read whole, as the program runs: the folder locked, an earlier
// run's set recovered, the reports written to the folder and put in place. Empty when a report
// could not be written (the message then in fatal).
std::optional<Outcome> ScanToTheFolder(const fuzz::TreeInput& input, const Folders& folders,
                                       std::string& fatal) {
  Outcome outcome;
  try {
    const platform::FolderLock lock = platform::FolderLock::Take(folders.Reports.string());
    platform::RecoverReportSet(folders.ReportPaths, lock);
    ScanOptions options = Options(input, 1, outcome.Dots);
    options.Reports = std::make_unique<FolderReports>(folders.ReportPaths);
    TLibSearch scan(std::move(options));
    const ScanSummary& summary = scan.Scan(folders.Root);
    if (!scan.RootNotListed().empty()) Finding("the scan folder was not listed");
    outcome.Summary = SummaryText(summary);
  } catch (const platform::FatalError& error) {
    fatal = error.what();
    return std::nullopt;
  }
  for (size_t i = 0; i < kScanReportCount; ++i) {
    std::optional<std::string> bytes = ReadWhole(folders.ReportPaths[i]);
    if (!bytes) Finding(std::string(kScanReportNames[i]) + " is not in place");
    outcome.Reports[i] = std::move(*bytes);
  }
  return outcome;
}

// A run of that many threads, its reports in memory; with paged, every file read in pages.
Outcome ScanToMemory(const fuzz::TreeInput& input, const Folders& folders, unsigned threads,
                     bool paged) {
  Outcome outcome;
  MemoryReports::Texts texts;
  ScanOptions options = Options(input, threads, outcome.Dots);
  options.Reports = std::make_unique<MemoryReports>(texts);
  if (paged) options.WholeFileLimit = 0;
  TLibSearch scan(std::move(options));
  const ScanSummary& summary = scan.Scan(folders.Root);
  if (!scan.RootNotListed().empty() || !texts.Placed) Finding("the scan folder was not listed");
  outcome.Summary = SummaryText(summary);
  outcome.Reports = texts.Bytes;
  return outcome;
}

// No file of this process's report set stays in the report folder once its run is over: its
// temporary reports and backups, the journal and the journal's temporary file, unless the input
// placed a file of that name.
void CheckNothingLeft(const Folders& folders, const fuzz::Placed& places) {
  const std::string tag = "." + platform::ProcessTag() + ".";
  std::vector<std::string> names = {"tarnwick.journal", "tarnwick.journal" + tag + "tmp"};
  for (const char* report : kScanReportNames) {
    names.push_back(report + tag + "tmp");
    names.push_back(report + tag + "bak");
  }
  for (const std::string& name : names) {
    std::error_code error;
    if (places.count("reports/" + name) == 0 &&
        fs::exists(fs::symlink_status(folders.Reports / name, error))) {
      Finding("the run left " + name + " in the report folder");
    }
  }
}

// With TARNWICK_FUZZ_SHOW set, what the run of one thread wrote, for a person reading an input.
void Show(const Outcome& outcome) {
  static const bool show = std::getenv("TARNWICK_FUZZ_SHOW") != nullptr;
  if (!show) return;
  for (size_t i = 0; i < kScanReportCount; ++i) {
    std::fprintf(stderr, "--- %s\n%s", kScanReportNames[i], outcome.Reports[i].c_str());
  }
  std::fprintf(stderr, "--- summary, %d dots\n%s", outcome.Dots, outcome.Summary.c_str());
}

void Compare(const Outcome& one, const Outcome& three) {
  for (size_t i = 0; i < kScanReportCount; ++i) {
    if (one.Reports[i] != three.Reports[i]) {
      Finding(std::string(kScanReportNames[i]) + " differs between 1 and 3 threads");
    }
  }
  if (one.Summary != three.Summary) {
    Finding("the summaries of 1 and 3 threads differ:\n" + one.Summary + "---\n" + three.Summary);
  }
  if (one.Dots != three.Dots) Finding("the dots of 1 and 3 threads differ");
}

// The walk meets every BGL file of the tree that lies in no folder whose name begins with ".":
// links may add more. The count is the summary's first figure ("N BGL files met").
void CheckFilesMet(const Outcome& outcome, const fuzz::Placed& places) {
  uint64_t inTree = 0;
  for (const auto& [place, entry] : places) {
    if (place.starts_with("reports/") ||
        (entry.Kind != fuzz::EntryKind::File && entry.Kind != fuzz::EntryKind::LongFile)) {
      continue;
    }
    const bool hidden = place.starts_with('.') || place.find("/.") != std::string::npos;
    if (!hidden && platform::WildcardMatch("*.bgl", place.substr(place.rfind('/') + 1))) ++inTree;
  }
  uint64_t met = 0;
  for (const char c : outcome.Summary.substr(0, outcome.Summary.find(" BGL file"))) {
    if (c >= '0' && c <= '9') met = met * 10 + static_cast<uint64_t>(c - '0');
  }
  if (met < inTree) {
    Finding("the walk met " + std::to_string(met) + " of the tree's " + std::to_string(inTree) +
            " BGL files");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folders& folders = TheFolders();
  static fuzz::TreeMaker maker(folders.Tree, folders.Reports);
  const fuzz::TreeInput input =
      fuzz::TreeInput::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const fuzz::Placed places = fuzz::PlaceEntries(input);
  if (!WithinBounds(places)) {
    if (std::getenv("TARNWICK_FUZZ_SHOW") != nullptr) std::fprintf(stderr, "beyond the bounds\n");
    return 0;
  }
  if (!maker.Make(places)) return 0;

  std::optional<Outcome> one;
  if (input.ToTheFolder) {
    maker.ReportsChanged();
    std::array<std::optional<std::string>, kScanReportCount> earlier;
    for (size_t i = 0; i < kScanReportCount; ++i) earlier[i] = ReadWhole(folders.ReportPaths[i]);
    std::string fatal;
    one = ScanToTheFolder(input, folders, fatal);
    CheckNothingLeft(folders, places);
    if (!one) {
      // A run that fails leaves the earlier reports as they were.
      for (size_t i = 0; i < kScanReportCount; ++i) {
        if (ReadWhole(folders.ReportPaths[i]) != earlier[i]) {
          Finding("a failed run (" + fatal + ") changed the earlier " + kScanReportNames[i]);
        }
      }
      return 0;
    }
  } else {
    one = ScanToMemory(input, folders, 1, false);
  }
  Show(*one);
  CheckFilesMet(*one, places);
  Compare(*one, ScanToMemory(input, folders, 3, input.Paged));
  return 0;
}
