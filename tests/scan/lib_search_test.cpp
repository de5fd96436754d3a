#include "scan/lib_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "platform/dir.h"
#include "platform/fatal.h"
#include "platform/textfile.h"
#include "tests/scan/lib_scenarios.h"
#include "tests/support/bgl_builder.h"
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

 private:
  fs::path old_;
  test_support::TempFolder folder_{"tarnwick-scan-"};
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> kReportNames = {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv"};

// The reports of the current folder are written under other names and take their place, all
// three, only when the summaries are written: until then the earlier ones stay as they were.
TEST(LibSearchTest, ReportsTakeTheirPlaceWhenTheSummariesAreWritten) {
  TempWorkingDir cwd;
  std::ofstream(cwd.Path() / "tarnwick.csv") << "an earlier run";
  std::ofstream(cwd.Path() / "tarnwick_g.csv") << "an earlier run";

  TLibSearch scan;
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), "an earlier run");
  EXPECT_EQ(Names(cwd.Path()).size(), 3u);  // the two earlier reports and the new per-file one
  scan.WriteSummaries();
  scan.Finish();

  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), "");
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick_g.csv"),
            "Tarnwick - GUID occurence list\r\nGUID,occurences,BGL files\r\n");
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick_t.csv"), "Tarnwick - texture list\r\n");
  EXPECT_EQ(Names(cwd.Path()), kReportNames);
}

// A scan that ends before its summaries (the fatal error of a report, out of memory) leaves the
// earlier reports as they were and none of its own files.
TEST(LibSearchTest, ScanEndedEarlyLeavesTheEarlierReports) {
  TempWorkingDir cwd;
  for (const std::string& report : kReportNames) std::ofstream(cwd.Path() / report) << report;
  {
    TLibSearch scan;
    fs::create_directory(cwd.Path() / "tree");
    std::ofstream(cwd.Path() / "tree" / "a.bgl") << "x";
    scan.SearchTree((cwd.Path() / "tree").string() + platform::kPathSeparator, "*.bgl");
  }
  fs::remove_all(cwd.Path() / "tree");
  EXPECT_EQ(Names(cwd.Path()), kReportNames);
  for (const std::string& report : kReportNames) EXPECT_EQ(ReadBytes(cwd.Path() / report), report);
}

TEST(LibSearchTest, ReportThatCannotBeCreatedIsFatal) {
  const char* reports[] = {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv"};
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    TempWorkingDir cwd;
    fs::create_directory(cwd.Path() / report);  // a folder in the file's place
    try {
      TLibSearch scan;
      scan.WriteSummaries();
      scan.Finish();
      ADD_FAILURE() << "no error";
    } catch (const platform::FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(report), std::string::npos) << error.what();
    }
  }
}

// Stands in for the per-file work: one report line per file found.
class LineWritingScan : public TLibSearch {
 public:
  LineWritingScan() = default;
  explicit LineWritingScan(platform::TextFile report) : TLibSearch(std::move(report)) {}
  void FoundFile(const std::string& folder, const std::string& name) override {
    Report.WriteLine(folder + name);
  }
};

TEST(LibSearchTest, FinishWritesOutTheReport) {
  TempWorkingDir cwd;
  fs::create_directory(cwd.Path() / "tree");
  std::ofstream(cwd.Path() / "tree" / "a.bgl") << "x";
  const std::string root = (cwd.Path() / "tree").string() + platform::kPathSeparator;

  LineWritingScan scan;
  scan.SearchTree(root, "*.bgl");
  scan.WriteSummaries();
  scan.Finish();
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), root + "a.bgl\r\n");
}

// A disk that takes nothing: every write fails.
class FullDiskSink : public platform::ByteSink {
 public:
  bool Write(const char*, size_t) override { return false; }
  bool Close() override { return true; }
  std::string Error() const override { return "No space left on device"; }
};

// What is still buffered of the per-file report is written out before the first summary is
// created: the failure names it, and no summary is begun.
TEST(LibSearchTest, FailureToWriteOutTheReportIsFatalBeforeTheSummaries) {
  TempWorkingDir cwd;
  fs::create_directory(cwd.Path() / "tree");
  std::ofstream(cwd.Path() / "tree" / "a.bgl") << "x";

  LineWritingScan scan(platform::TextFile(std::make_unique<FullDiskSink>(), "tarnwick.csv"));
  scan.SearchTree((cwd.Path() / "tree").string() + platform::kPathSeparator, "*.bgl");
  try {
    scan.WriteSummaries();
    ADD_FAILURE() << "no error";
  } catch (const platform::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("tarnwick.csv: No space left on device"),
              std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(fs::exists(cwd.Path() / "tarnwick_g.csv"));
}

// ---- Whole scans in this process: the same trees as the binary's tests, on every host ----------

scan_scenarios::Reports ScanInProcess(const fs::path& tree, int& dots, unsigned threads = 1) {
  const std::string root = scan_scenarios::ScanRoot(tree);
  TLibSearch scan(platform::TextFile::Create("tarnwick.csv"), [&dots] { ++dots; });
  scan.UseThreads(threads);
  scan.TextureRoot = root + "texture" + platform::kPathSeparator;
  scan.SearchTree(root, "*.bgl");
  scan.WriteSummaries();
  scan.Finish();
  return {ReadBytes("tarnwick.csv"), ReadBytes("tarnwick_g.csv"), ReadBytes("tarnwick_t.csv")};
}

// On one thread and on several: the same bytes.
TEST(LibSearchTest, ScanGivesTheReportsOfEachTree) {
  for (const scan_scenarios::Scenario& scenario : scan_scenarios::Scenarios()) {
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::string(scenario.Name) + ", " + std::to_string(threads) + " threads");
      TempWorkingDir cwd;
      const fs::path tree = cwd.Path() / "tree";
      scenario.Build(tree, cwd.Path());
      int dots = 0;
      const scan_scenarios::Reports reports = ScanInProcess(tree, dots, threads);
      const scan_scenarios::Reports expected =
          scenario.Expected(scan_scenarios::ScanPaths(scan_scenarios::ScanRoot(tree)));
      EXPECT_EQ(reports.Report, expected.Report);
      EXPECT_EQ(reports.Guids, expected.Guids);
      EXPECT_EQ(reports.Textures, expected.Textures);
      EXPECT_EQ(dots, scenario.Dots);
    }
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

// ---- The per-file work on a file already loaded ----------------------------------------------

// A scan whose report goes to a string and whose dots are counted.
class MemoryScan {
 public:
  MemoryScan()
      : scan(platform::TextFile(std::make_unique<platform::MemorySink>(report), "report"),
             [this] { ++dots; }) {}

  // The report so far.
  std::string Report() {
    scan.Finish();
    return report;
  }

  std::string report;
  int dots = 0;
  TLibSearch scan;
};

std::unique_ptr<TNewBGL> Load(const std::vector<uint8_t>& bytes, int32_t& result,
                              TBGLSectionKinds kinds = {TBGLSectionKind::Model}) {
  fixture::RecordingNotifier notifier;
  return std::make_unique<TNewBGL>("mem.bgl", bytes, result, kinds, notifier);
}

TEST(LibSearchTest, ReportFileListsNoMoreRecordsThanTheGroupHolds) {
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
    MemoryScan memory;
    EXPECT_TRUE(memory.scan.ReportFile("p.bgl", *bgl));
    EXPECT_EQ(memory.Report(), std::string("BGL file:,p.bgl\r\n") + c.Listed);
    EXPECT_EQ(memory.dots, 1);
  }

  // Without groups: the dot and the file line.
  bgl->FindSection(TBGLSectionKind::Model)->Groups.clear();
  MemoryScan memory;
  EXPECT_TRUE(memory.scan.ReportFile("p.bgl", *bgl));
  EXPECT_EQ(memory.Report(), "BGL file:,p.bgl\r\n");
  EXPECT_EQ(memory.dots, 1);
}

TEST(LibSearchTest, ReportFileLeavesAFileWithoutModelDataAlone) {
  fixture::BglLayout airport;
  airport.Sections.push_back(fixture::Section(fixture::kTypeAirport, {}));
  int32_t result = 1;
  auto bgl = Load(fixture::BuildBgl(airport), result);
  ASSERT_EQ(result, kBglOk);
  MemoryScan memory;
  EXPECT_FALSE(memory.scan.ReportFile("p.bgl", *bgl));
  EXPECT_EQ(memory.Report(), "");
  EXPECT_EQ(memory.dots, 0);
}

TEST(LibSearchTest, SummariesIntoFilesOfTheCaller) {
  using scan_scenarios::kGuid1;
  int32_t result = 1;
  auto bgl =
      Load(fixture::LibraryFile({scan_scenarios::Model(kGuid1, 10, "one", {"b.dds", "A.dds"}),
                                 scan_scenarios::Model(kGuid1, 10, "one", {"a.dds"})}),
           result);
  ASSERT_EQ(result, kBglOk);
  MemoryScan memory;
  memory.scan.ReportFile("p.bgl", *bgl);
  memory.scan.ReportFile("q.bgl", *bgl);

  std::string guids;
  std::string textures;
  platform::TextFile guidFile(std::make_unique<platform::MemorySink>(guids), "guids");
  platform::TextFile textureFile(std::make_unique<platform::MemorySink>(textures), "textures");
  memory.scan.WriteGuidSummary(guidFile);
  memory.scan.WriteTextureSummary(textureFile);
  guidFile.Close();
  textureFile.Close();
  EXPECT_EQ(guids, scan_scenarios::GuidReport({kGuid1 + ",4,p.bgl;p.bgl;q.bgl;q.bgl"}));
  EXPECT_EQ(textures, scan_scenarios::TextureReport({"A.dds", "b.dds"}));
}

}  // namespace
}  // namespace tarnwick
