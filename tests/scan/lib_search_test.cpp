#include "scan/lib_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "platform/dir.h"
#include "platform/fatal.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "scan/file_block.h"
#include "scan/texture_lookup.h"
#include "tests/scan/lib_scenarios.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/temp_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// A fresh temporary folder that is the current working directory for the life of the object.
class TempWorkingDir {
 public:
  TempWorkingDir() : old_(fs::current_path()) { fs::current_path(folder_.Root()); }
  ~TempWorkingDir() {
    std::error_code ignored;
    fs::current_path(old_, ignored);
  }
  const fs::path& Path() const { return folder_.Root(); }
  // A folder below this one, made, as the scan takes a root.
  std::string Tree(const char* name = "tree") const {
    fs::create_directories(folder_.Root() / name);
    return (folder_.Root() / name).string() + platform::kPathSeparator;
  }

 private:
  fs::path old_;
  test_support::TempFolder folder_{"tarnwick-scan-"};
};

using test_support::ReadBytes;

// The names in folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// As a folder lists them, sorted.
const std::vector<std::string> kReportNames = {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_p.csv",
                                               "tarnwick_t.csv"};

ScanOptions Counting(int& dots, unsigned threads = 1) {
  ScanOptions options;
  options.Threads = threads;
  options.OnFileHandled = [&dots] { ++dots; };
  return options;
}

// The reports of the current folder are written under other names and take their place, all
// three, only when the summaries are written: until then the earlier ones stay as they were.
TEST(LibSearchTest, ReportsTakeTheirPlaceWhenTheSummariesAreWritten) {
  TempWorkingDir cwd;
  const std::string tree = cwd.Tree();
  std::ofstream(cwd.Path() / "tarnwick.csv") << "an earlier run";
  std::ofstream(cwd.Path() / "tarnwick_g.csv") << "an earlier run";

  int dots = 0;
  TLibSearch scan(Counting(dots));
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), "an earlier run");
  // The two earlier reports, the new per-file one and the tree.
  EXPECT_EQ(Names(cwd.Path()).size(), 4u);
  scan.Scan(tree);

  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), "");
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick_g.csv"),
            "Tarnwick - GUID occurence list\r\nGUID,occurences,BGL files\r\n");
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick_t.csv"), "Tarnwick - texture list\r\n");
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick_p.csv"),
            "Tarnwick - placed library objects\r\nGUID,placements,libraries,BGL files\r\n");
  std::vector<std::string> expected = kReportNames;
  expected.push_back("tree");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(cwd.Path()), expected);
}

// A walk whose FoundFile throws once it has handed over some files: the fatal error of a report,
// out of memory.
class FailingScan : public TLibSearch {
 public:
  using TLibSearch::TLibSearch;
  void FoundFile(const std::string& folder, const std::string& name) override {
    TLibSearch::FoundFile(folder, name);
    if (name == "b.bgl") throw std::runtime_error("ended");
  }
};

// A scan that ends before its summaries leaves the earlier reports as they were and none of its
// own files, on one thread and on several.
TEST(LibSearchTest, ScanEndedEarlyLeavesTheEarlierReports) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    TempWorkingDir cwd;
    for (const std::string& report : kReportNames) std::ofstream(cwd.Path() / report) << report;
    const std::string tree = cwd.Tree();
    for (const char* name : {"a.bgl", "b.bgl", "c.bgl"}) {
      scan_scenarios::PutLibrary(fs::path(tree) / name,
                                 {scan_scenarios::Model(scan_scenarios::kGuid1, 10, name)});
    }
    int dots = 0;
    EXPECT_THROW(FailingScan(Counting(dots, threads)).Scan(tree), std::runtime_error);
    fs::remove_all(tree);
    EXPECT_EQ(Names(cwd.Path()), kReportNames);
    for (const std::string& report : kReportNames)
      EXPECT_EQ(ReadBytes(cwd.Path() / report), report);
  }
}

TEST(LibSearchTest, ReportThatCannotBeCreatedIsFatal) {
  for (const std::string& report : kReportNames) {
    SCOPED_TRACE(report);
    TempWorkingDir cwd;
    const std::string tree = cwd.Tree();
    fs::create_directory(cwd.Path() / report);  // a folder in the file's place
    try {
      int dots = 0;
      TLibSearch(Counting(dots)).Scan(tree);
      ADD_FAILURE() << "no error";
    } catch (const platform::FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(report), std::string::npos) << error.what();
    }
  }
}

// A disk that takes nothing: every write fails.
class FullDiskSink : public platform::ByteSink {
 public:
  bool Write(const char*, size_t) override { return false; }
  bool Close() override { return true; }
  std::string Error() const override { return "No space left on device"; }
};

// Reports in memory whose per-file report goes to a full disk; the others are counted as made.
class FullDiskReports : public ReportTarget {
 public:
  explicit FullDiskReports(std::vector<ScanReport>& made) : made_(made) {}
  platform::TextFile Create(ScanReport report) override {
    made_.push_back(report);
    if (report == ScanReport::PerFile) {
      return platform::TextFile(std::make_unique<FullDiskSink>(), "tarnwick.csv");
    }
    return platform::TextFile(std::make_unique<platform::MemorySink>(sink_), "summary");
  }
  void PutInPlace() override { ADD_FAILURE() << "reports put in place"; }

 private:
  std::vector<ScanReport>& made_;
  std::string sink_;
};

// What is still buffered of the per-file report is written out before the first summary is
// created: the failure names it, and no summary is begun.
TEST(LibSearchTest, FailureToWriteOutTheReportIsFatalBeforeTheSummaries) {
  TempWorkingDir cwd;
  const std::string tree = cwd.Tree();
  scan_scenarios::PutLibrary(fs::path(tree) / "a.bgl",
                             {scan_scenarios::Model(scan_scenarios::kGuid1, 10, "a")});
  std::vector<ScanReport> made;
  int dots = 0;
  ScanOptions options = Counting(dots);
  options.Reports = std::make_unique<FullDiskReports>(made);
  try {
    TLibSearch(std::move(options)).Scan(tree);
    ADD_FAILURE() << "no error";
  } catch (const platform::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("tarnwick.csv: No space left on device"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(made, std::vector<ScanReport>{ScanReport::PerFile});
  EXPECT_EQ(dots, 1);
}

// ---- Whole scans in this process: the same trees as the binary's tests, on every host ----------

scan_scenarios::Reports ScanInMemory(const std::string& root, int& dots, unsigned threads,
                                     std::optional<Spin> spin = {},
                                     int64_t wholeFileLimit = kBglWholeFileLimit) {
  MemoryReports::Texts texts;
  ScanOptions options = Counting(dots, threads);
  options.Reports = std::make_unique<MemoryReports>(texts);
  options.IdleSpin = spin;
  options.WholeFileLimit = wholeFileLimit;
  TLibSearch(std::move(options)).Scan(root);
  EXPECT_TRUE(texts.Placed);
  return {texts[ScanReport::PerFile], texts[ScanReport::Guids], texts[ScanReport::Textures],
          texts[ScanReport::Placements]};
}

// On one thread and on several: the same bytes, with the reports of the current folder as with
// reports in memory.
TEST(LibSearchTest, ScanGivesTheReportsOfEachTree) {
  for (const scan_scenarios::Scenario& scenario : scan_scenarios::Scenarios()) {
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::string(scenario.Name) + ", " + std::to_string(threads) + " threads");
      TempWorkingDir cwd;
      const fs::path tree = cwd.Path() / "tree";
      scenario.Build(tree, cwd.Path());
      const std::string root = scan_scenarios::ScanRoot(tree);
      const scan_scenarios::Reports expected = scenario.Expected(scan_scenarios::ScanPaths(root));
      int dots = 0;
      TLibSearch(Counting(dots, threads)).Scan(root);
      EXPECT_EQ(ReadBytes("tarnwick.csv"), expected.Report);
      EXPECT_EQ(ReadBytes("tarnwick_g.csv"), expected.Guids);
      EXPECT_EQ(ReadBytes("tarnwick_t.csv"), expected.Textures);
      EXPECT_EQ(ReadBytes("tarnwick_p.csv"), expected.Placements);
      EXPECT_EQ(dots, scenario.Dots);
      int memoryDots = 0;
      EXPECT_EQ(ScanInMemory(root, memoryDots, threads), expected);
      EXPECT_EQ(memoryDots, scenario.Dots);
      // Every file read in pages, however small.
      int pagedDots = 0;
      EXPECT_EQ(ScanInMemory(root, pagedDots, threads, {}, 0), expected);
      EXPECT_EQ(pagedDots, scenario.Dots);
    }
  }
}

// The tree made to stress the walk's order, at every count: with threads that spin before they
// sleep and with threads that sleep at once, the bytes of one thread. It holds more GUIDs than
// one piece of the GUID report, so the report is formed by the threads too.
TEST(LibSearchTest, EveryThreadCountAndSpinWritesTheBytesOfOne) {
  TempWorkingDir cwd;
  const fs::path tree = cwd.Path() / "tree";
  scan_scenarios::BuildOrderStress(tree);
  const std::string root = scan_scenarios::ScanRoot(tree);
  int oneDots = 0;
  const scan_scenarios::Reports one = ScanInMemory(root, oneDots, 1);
  const auto guids = std::count(one.Guids.begin(), one.Guids.end(), '\n') - 2;
  ASSERT_GT(guids, static_cast<long>(GuidTally::kPiece)) << "the tree must fill a piece";
  ASSERT_GT(one.Placements.size(), 10000u) << "the tree must place objects";
  for (const unsigned threads : {2u, 3u, 8u}) {
    for (const int spin : {0, 4096}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, spin " + std::to_string(spin));
      int dots = 0;
      EXPECT_EQ(ScanInMemory(root, dots, threads, Spin{spin}), one);
      EXPECT_EQ(dots, oneDots);
    }
  }
}

// Two files of the same content: each GUID counts every record, each path once per record; the
// texture list holds each name once, in the first spelling met.
TEST(LibSearchTest, SummariesCountEveryRecordOfEveryFile) {
  using scan_scenarios::kGuid1;
  TempWorkingDir cwd;
  const std::string tree = cwd.Tree();
  for (const char* name : {"p.bgl", "q.bgl"}) {
    scan_scenarios::PutLibrary(fs::path(tree) / name,
                               {scan_scenarios::Model(kGuid1, 10, "one", {"b.dds", "A.dds"}),
                                scan_scenarios::Model(kGuid1, 10, "one", {"a.dds"})});
  }
  int dots = 0;
  const scan_scenarios::Reports reports = ScanInMemory(tree, dots, 1);
  const std::string p = tree + "p.bgl";
  const std::string q = tree + "q.bgl";
  EXPECT_EQ(reports.Guids,
            scan_scenarios::GuidReport({kGuid1 + ",4," + p + ";" + p + ";" + q + ";" + q}));
  EXPECT_EQ(reports.Textures, scan_scenarios::TextureReport({"A.dds", "b.dds"}));
}

// The loads take the scan's allowance floor: a file whose entries share one model of many textures
// is reported with the floor of a file and passed over as failed with a floor of 1 MiB.
TEST(LibSearchTest, LoadsTakeTheScansAllowanceFloor) {
  TempWorkingDir cwd;
  const std::string tree = cwd.Tree();
  std::vector<std::string> textures;
  for (int i = 0; i < 200; ++i) textures.push_back("texture" + std::to_string(i) + ".dds");
  fixture::BglLayout layout;
  layout.Sections.push_back(fixture::Section(
      fixture::kTypeModel,
      {fixture::SharedModelGroup(fixture::SimpleModel(10, "shared", textures), 400)}));
  ASSERT_TRUE(fixture::WriteFileBytes(tree + "shared.bgl", fixture::BuildBgl(layout)));
  for (const int64_t floor : {allowance::kFloor, int64_t{1} << 20}) {
    SCOPED_TRACE(floor);
    MemoryReports::Texts texts;
    int dots = 0;
    ScanOptions options = Counting(dots);
    options.Reports = std::make_unique<MemoryReports>(texts);
    options.AllowanceFloor = floor;
    std::string summary;
    TLibSearch(std::move(options)).Scan(tree).WriteLines([&summary](std::string_view line) {
      summary += std::string(line) + "\n";
    });
    const bool small = floor < allowance::kFloor;
    EXPECT_EQ(dots, small ? 0 : 1);
    EXPECT_EQ(summary.find("failed to load") != std::string::npos, small) << summary;
  }
}

// ---- The local texture folder and the plain-name rule -----------------------------------------

// "/" in these texts stands for the host separator.
std::string HostPath(std::string text) {
  std::string path;
  for (char c : text) {
    if (c == '/') {
      path += platform::kPathSeparator;
    } else {
      path += c;
    }
  }
  return path;
}

TEST(LibSearchTest, LocalTextureFolderFollowsTheFirstLowerCaseSceneryFolder) {
  const struct {
    const char* Folder;
    const char* Expected;
  } cases[] = {
      {"C:/Sim/Addon Scenery/Area/scenery/", "C:/Sim/Addon Scenery/Area/texture/"},
      {"C:/Sim/Addon Scenery/Area/scenery/roads/", "C:/Sim/Addon Scenery/Area/texture/"},
      {"C:/Sim/Scenery/World/scenery/", "C:/Sim/Scenery/World/texture/"},
      {"C:/Sim/Scenery/World/", ""},
      {"C:/Sim/SCENERY/", ""},
      {"C:/a/scenery/b/scenery/", "C:/a/texture/"},
      {"/scenery/", "/texture/"},
      {"C:/sceneryx/scenery2/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalTextureFolder(HostPath(c.Folder)), HostPath(c.Expected)) << c.Folder;
  }
}

TEST(LibSearchTest, PlainFileNames) {
  for (const char* name : {"bark.dds", "Harbour Roof.dds", "...", ".hidden", "a.b.c", "x"}) {
    EXPECT_TRUE(IsPlainFileName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "sub/a.dds", "sub\\a.dds", "C:a.dds", "/", "\\"}) {
    EXPECT_FALSE(IsPlainFileName(name)) << name;
  }
}

// ---- Threads -------------------------------------------------------------------------------

// By default as many threads as the host has, at most 8; a host that cannot tell gets one.
TEST(LibSearchTest, DefaultThreadCountFollowsTheHostUpToEight) {
  const struct {
    unsigned Hardware;
    unsigned Threads;
  } cases[] = {{0, 1}, {1, 1}, {4, 4}, {8, 8}, {9, 8}, {64, 8}};
  for (const auto& c : cases) EXPECT_EQ(DefaultThreadCount(c.Hardware), c.Threads) << c.Hardware;
}

// ---- What a library file lists -----------------------------------------------------------------

std::unique_ptr<TNewBGL> Load(const std::vector<uint8_t>& bytes, int32_t& result,
                              TBGLSectionKinds kinds = {TBGLSectionKind::Model}) {
  fixture::RecordingNotifier notifier;
  return std::make_unique<TNewBGL>("mem.bgl", bytes, result, kinds, notifier);
}

// The model lines of the models a file lists.
std::string ListedLines(const TNewBGL& bgl) {
  platform::TextBuffer lines;
  ForEachListedModel(bgl, [&lines](const TModelBGLItem& model) {
    WriteModelLine(lines, ModelGuidText(model), model);
  });
  return lines.Text();
}

TEST(LibSearchTest, NoMoreRecordsAreListedThanTheGroupHolds) {
  using scan_scenarios::kGuid1;
  using scan_scenarios::kGuid2;
  int32_t result = 1;
  auto bgl = Load(fixture::LibraryFile({scan_scenarios::Model(kGuid1, 10, "one"),
                                        scan_scenarios::Model(kGuid2, 9, "two")}),
                  result);
  ASSERT_EQ(result, kBglOk);
  TBGLGroup& group = *bgl->FindSection(TBGLSectionKind::Model)->Groups.front();

  const struct {
    int32_t RecordCount;
    const char* Listed;
  } cases[] = {
      {2,
       "{11111111-2222-3333-4444-555555555501},FS10,one\r\n"
       "{11111111-2222-3333-4444-555555555502},FS9,two\r\n"},
      {1, "{11111111-2222-3333-4444-555555555501},FS10,one\r\n"},
      {50,
       "{11111111-2222-3333-4444-555555555501},FS10,one\r\n"
       "{11111111-2222-3333-4444-555555555502},FS9,two\r\n"},
      {0, ""},
      {-3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RecordCount);
    group.RecordCount = c.RecordCount;
    EXPECT_EQ(ListedLines(*bgl), c.Listed);
  }
  // Without groups: nothing listed, though the file has a model-data section.
  bgl->FindSection(TBGLSectionKind::Model)->Groups.clear();
  EXPECT_EQ(ListedLines(*bgl), "");
  EXPECT_TRUE(ForEachListedModel(*bgl, [](const TModelBGLItem&) {}));
}

// ---- A block reused for the next file ---------------------------------------------------------

// Every member of a block filled with a marker value: none survives the reset, so a reused slot
// carries nothing of its last file into the next, whichever slot the thread count gives it.
TEST(FileBlockTest, ResetLeavesNothingOfTheLastFile) {
  FileBlock block;
  block.Facts.Number = 41;
  block.Facts.Reported = true;
  block.Facts.Why = {ScanSummary::Reason::CannotOpen, -7, "why"};
  block.Facts.Places = true;
  block.Facts.Models = 2;
  block.Facts.Found = 3;
  block.Facts.Missing = 4;
  block.Facts.Unchecked = 5;
  block.Facts.SameStem = 6;
  block.Facts.BudgetHeld = 7;
  block.ShownPath = "marker.bgl";
  block.Lines.WriteLine("marker");
  block.UncheckedFolder = "folder";
  block.UncheckedWhy = "why";
  block.StemMissing = "a.bmp";
  block.StemPresent = "a.dds";
  ASSERT_NE(block, FileBlock{});
  block.Reset();
  EXPECT_EQ(block, FileBlock{});
}

}  // namespace
}  // namespace tarnwick
