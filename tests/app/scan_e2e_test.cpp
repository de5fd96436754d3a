// Whole scans through the tarnwick binary: console bytes and the three reports of scenery trees
// built by the fixture builder, and of the bundled sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dir.h"
#include "tests/app/program_runner.h"
#include "tests/scan/lib_scenarios.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using scan_scenarios::ConsoleOfScan;
using scan_scenarios::Reports;
using scan_scenarios::ScanPaths;
using scan_scenarios::ScanRoot;

using app_test::BinDir;
using app_test::ProgramPath;
using app_test::ReadBytes;
using app_test::RunProgram;
using app_test::RunResult;

// A temporary folder with "cwd" (the scan's current folder), "tree" and "capture".
class Sandbox : public app_test::TempArea {
 public:
  Sandbox() : TempFolder("tarnwick-scan-e2e-", {"cwd", "tree", "capture"}) {}

  fs::path Cwd() const { return Path("cwd"); }
  fs::path Tree() const { return Path("tree"); }

  // threads: TARNWICK_THREADS; 0 leaves it unset.
  RunResult Scan(const std::string& folder, unsigned threads = 0) const {
    app_test::RunOptions options;
    if (threads > 0) options.Env.push_back({"TARNWICK_THREADS", std::to_string(threads)});
    return RunProgram(ProgramPath(BinDir(), "tarnwick"), {folder}, Cwd(), Path("capture"), options);
  }
  Reports ReadReports() const {
    return {ReadBytes(Cwd() / "tarnwick.csv"), ReadBytes(Cwd() / "tarnwick_g.csv"),
            ReadBytes(Cwd() / "tarnwick_t.csv"), ReadBytes(Cwd() / "tarnwick_p.csv")};
  }
};

TEST(ScanEndToEndTest, ReportsOfEachTree) {
  for (const scan_scenarios::Scenario& scenario : scan_scenarios::Scenarios()) {
    SCOPED_TRACE(scenario.Name);
    Sandbox box;
    scenario.Build(box.Tree(), box.Cwd());
    const RunResult result = box.Scan(box.Tree().string());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, ConsoleOfScan(scenario.Dots));
    EXPECT_NE(result.Err.find(scan_scenarios::SummaryOfReported(scenario.Dots)), std::string::npos)
        << result.Err;
    const Reports reports = box.ReadReports();
    const Reports expected = scenario.Expected(ScanPaths(ScanRoot(box.Tree())));
    EXPECT_EQ(reports.Report, expected.Report);
    EXPECT_EQ(reports.Guids, expected.Guids);
    EXPECT_EQ(reports.Textures, expected.Textures);
  }
}

// The summary on the standard error stream: what the scan met, reported and wrote, and each file
// it passed over, by reason, in walk order.
TEST(ScanEndToEndTest, SummarySaysWhatWasPassedOverAndWhy) {
  using scan_scenarios::Lines;
  Sandbox box;
  scan_scenarios::BuildSkipped(box.Tree(), box.Cwd());
  const RunResult result = box.Scan(box.Tree().string());
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, ConsoleOfScan(3));
  const ScanPaths p(ScanRoot(box.Tree()));
  const auto q = [&](const char* name) {
    return "\"" + p(std::string("s/scenery/") + name) + "\"";
  };
  EXPECT_EQ(
      result.Err,
      Lines(
          {" 12 BGL files met, 3 library files reported with 3 models; texture references: "
           "0 found, 0 missing.",
           " Passed over: 8 files.",
           "   1 is 4,294,967,296 bytes or more, which are not read: " + q("large.bgl"),
           "   1 is of the older format (marker 0x0001), which is not read: " + q("old format.bgl"),
           "   2 are not of this format: " + q("empty.bgl") + ", " + q("text.bgl"),
           "   1 failed to load (records do not add up to their group): " + q("bad sum.bgl"),
           "   1 failed to load (group table cut short): " + q("cut groups.bgl"),
           "   1 failed to load (section table cut short): " + q("cut table.bgl"),
           "   1 failed to load (bad section table offset or section count): " +
               q("no sections.bgl"),
           " Read without library objects: 1 file has no model-data section: " +
               q("airport.bgl")}));
}

// Many files of one reason: the first few are named, the rest counted.
TEST(ScanEndToEndTest, SummaryNamesTheFirstFewOfEachReason) {
  Sandbox box;
  for (int i = 0; i < 250; ++i) {
    scan_scenarios::PutText(box.Tree() / ("t" + std::to_string(1000 + i) + ".bgl"), "text");
  }
  const RunResult result = box.Scan(box.Tree().string());
  const ScanPaths p(ScanRoot(box.Tree()));
  EXPECT_EQ(result.Err,
            scan_scenarios::Lines(
                {" 250 BGL files met, 0 library files reported with 0 models; texture references: "
                 "0 found, 0 missing.",
                 " Passed over: 250 files.",
                 "   250 are not of this format: \"" + p("t1000.bgl") + "\", \"" + p("t1001.bgl") +
                     "\", \"" + p("t1002.bgl") + "\" and 247 more"}));
}

// Placements: every file read counts its placements; the summary says how many, of how many
// GUIDs, and how many of those no library of the scan holds.
TEST(ScanEndToEndTest, SummaryCountsThePlacementsAndTheObjectsNoLibraryHolds) {
  using scan_scenarios::Lines;
  Sandbox box;
  scan_scenarios::BuildPlacements(box.Tree(), box.Cwd());
  const RunResult result = box.Scan(box.Tree().string());
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, ConsoleOfScan(2));
  const ScanPaths p(ScanRoot(box.Tree()));
  EXPECT_EQ(result.Err,
            Lines({" 4 BGL files met, 2 library files reported with 3 models; texture references: "
                   "0 found, 0 missing.",
                   " Placements: 5 of 3 GUIDs; 1 of those GUIDs (1 placement) is in no library "
                   "file of the scan: see tarnwick_p.csv.",
                   " Passed over: 1 file.",
                   "   1 is not of this format: \"" + p("Other/scenery/broken.bgl") + "\"",
                   " Read without library objects: 1 file has no model-data section: \"" +
                       p("Area/scenery/airport.bgl") + "\""}));
}

// A missing name with a file of the same stem and another extension beside it: the reports say
// "missing" as ever, and the summary counts such names with the first as an example.
TEST(ScanEndToEndTest, MissingNamesWithTheSameStemBesideThemAreCounted) {
  using namespace scan_scenarios;
  Sandbox box;
  PutLibrary(box.Tree() / "Area" / "scenery" / "lib.bgl",
             {Model(kGuid1, 10, "shed", {"X.BMP", "roof.bmp", "lost.bmp", "X.BMP"})});
  PutTexture(box.Tree() / "Area" / "texture" / "X.dds");
  PutTexture(box.Tree() / "texture" / "roof.DDS");
  const RunResult result = box.Scan(box.Tree().string());
  EXPECT_EQ(result.ExitCode, 0);
  const std::string lib = ScanPaths(ScanRoot(box.Tree()))("Area/scenery/lib.bgl");
  EXPECT_EQ(box.ReadReports().Report,
            Lines({"BGL file:," + lib, kGuid1 + ",FS10,shed", "required textures:", "X.BMP,missing",
                   "roof.bmp,missing", "lost.bmp,missing", "X.BMP,missing"}));
  EXPECT_EQ(result.Err,
            Lines({" 1 BGL file met, 1 library file reported with 1 model; texture references: 0 "
                   "found, 4 missing.",
                   " 3 of the missing texture references have a file of the same name with another "
                   "extension beside them, e.g. \"X.BMP\" missing, \"X.dds\" present."}));
}

// TARNWICK_SUMMARY=full names every path of every reason, one to a line.
TEST(ScanEndToEndTest, FullSummaryNamesEveryPath) {
  Sandbox box;
  for (int i = 0; i < 5; ++i) {
    scan_scenarios::PutText(box.Tree() / ("t" + std::to_string(i) + ".bgl"), "text");
  }
  app_test::RunOptions options;
  options.Env.push_back({"TARNWICK_SUMMARY", "full"});
  const RunResult result = RunProgram(ProgramPath(BinDir(), "tarnwick"), {box.Tree().string()},
                                      box.Cwd(), box.Path("capture"), options);
  const ScanPaths p(ScanRoot(box.Tree()));
  const auto q = [&](int i) { return "     \"" + p("t" + std::to_string(i) + ".bgl") + "\""; };
  EXPECT_EQ(result.Err,
            scan_scenarios::Lines({" 5 BGL files met, 0 library files reported with 0 models; "
                                   "texture references: 0 found, 0 missing.",
                                   " Passed over: 5 files.", "   5 are not of this format:", q(0),
                                   q(1), q(2), q(3), q(4)}));
}

// A scan folder below a folder named "scenery": every file takes the local texture folder above
// the scan folder, which the summary says; the reports are those of the rule.
TEST(ScanEndToEndTest, ScanFolderBelowASceneryFolderIsSaid) {
  using namespace scan_scenarios;
  Sandbox box;
  const fs::path area = box.Tree() / "Area";
  PutLibrary(area / "scenery" / "objects" / "lib.bgl", {Model(kGuid1, 10, "shed", {"roof.dds"})});
  PutTexture(area / "texture" / "roof.dds");
  PutTexture(area / "scenery" / "objects" / "texture" / "roof.dds");
  const RunResult result = box.Scan((area / "scenery" / "objects").string());
  EXPECT_EQ(result.ExitCode, 0);
  const std::string local = (area / "texture").string() + platform::kPathSeparator;
  EXPECT_NE(result.Err.find("\r\n The scan folder lies below a folder named \"scenery\", so the "
                            "local texture folder of every file is \"" +
                            local +
                            "\", above the scan folder; scan from above the \"scenery\" "
                            "folder to look in each area's own texture folder.\r\n"),
            std::string::npos)
      << result.Err;
  EXPECT_NE(box.ReadReports().Report.find("roof.dds,found"), std::string::npos);
  // From above the "scenery" folder, nothing to say.
  EXPECT_EQ(box.Scan(area.string()).Err.find("lies below a folder named"), std::string::npos);
}

// Prepar3D models are listed with their names and textures, which are looked for like any
// other; the format shows as P3D.
TEST(ScanEndToEndTest, Prepar3dModelsAreReported) {
  using namespace scan_scenarios;
  Sandbox box;
  PutLibrary(box.Tree() / "Area" / "scenery" / "p3d.bgl",
             {Model(kGuid1, 20, "mast", {"steel.dds", "Paint.DDS", "rust.dds"}),
              Model(kGuid2, 10, "shed", {"paint.dds"})});
  PutTexture(box.Tree() / "Area" / "texture" / "steel.dds");
  PutTexture(box.Tree() / "texture" / "paint.dds");
  const RunResult result = box.Scan(box.Tree().string());
  EXPECT_EQ(result.Out, ConsoleOfScan(1));
  const ScanPaths p(ScanRoot(box.Tree()));
  const std::string file = p("Area/scenery/p3d.bgl");
  EXPECT_EQ(box.ReadReports(),
            (Reports{Lines({"BGL file:," + file, kGuid1 + ",P3D,mast", "required textures:",
                            "steel.dds,found", "Paint.DDS,found", "rust.dds,missing",
                            kGuid2 + ",FS10,shed", "required textures:", "paint.dds,found"}),
                     GuidReport({kGuid1 + ",1," + file, kGuid2 + ",1," + file}),
                     TextureReport({"Paint.DDS", "rust.dds", "steel.dds"})}));
  EXPECT_EQ(result.Err, Lines({" 1 BGL file met, 1 library file reported with 2 models; texture "
                               "references: 3 found, 1 missing."}));
}

// Every thread count writes the bytes of one: the three reports, the console and the summary.
TEST(ScanEndToEndTest, EveryThreadCountWritesTheSameBytes) {
  Sandbox box;
  scan_scenarios::BuildOrderStress(box.Tree());
#ifndef _WIN32
  const fs::path locked = box.Tree() / "Area 5" / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::none);
#endif
  const RunResult one = box.Scan(box.Tree().string(), 1);
  const Reports reference = box.ReadReports();
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  ASSERT_GT(reference.Report.size(), 10000u);
  ASSERT_NE(one.Err.find(" Passed over: "), std::string::npos) << one.Err;
  for (const unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    for (const char* report :
         {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv", "tarnwick_p.csv"}) {
      fs::remove(box.Cwd() / report);
    }
    const RunResult run = box.Scan(box.Tree().string(), threads);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, one.Out);
    EXPECT_EQ(run.Err, one.Err);
    EXPECT_EQ(box.ReadReports(), reference);
  }
#ifndef _WIN32
  fs::permissions(locked, fs::perms::owner_all);
#endif
}

// TARNWICK_THREADS takes 1 to 64; any other value is named, and the default is taken.
TEST(ScanEndToEndTest, ABadThreadCountIsNamedAndTheDefaultTaken) {
  Sandbox box;
  scan_scenarios::BuildAreaTree(box.Tree(), box.Cwd());
  const RunResult good = box.Scan(box.Tree().string(), 64);
  EXPECT_EQ(good.ExitCode, 0);
  EXPECT_EQ(good.Err.find("TARNWICK_THREADS"), std::string::npos) << good.Err;
  const Reports reports = box.ReadReports();
  for (const char* bad : {"0", "65", "-1", "eight", "8x", "", " 4"}) {
    SCOPED_TRACE(bad);
    app_test::RunOptions options;
    options.Env.push_back({"TARNWICK_THREADS", bad});
    const RunResult run = RunProgram(ProgramPath(BinDir(), "tarnwick"), {box.Tree().string()},
                                     box.Cwd(), box.Path("capture"), options);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, good.Out);
    EXPECT_EQ(run.Err.rfind(" TARNWICK_THREADS=\"" + std::string(bad) +
                                "\" is not a thread count from 1 to 64: the scan takes ",
                            0),
              0u)
        << run.Err;
    EXPECT_EQ(box.ReadReports(), reports);
  }
}

TEST(ScanEndToEndTest, RelativeScanFolderGivesRelativePathsAndTheSameFindings) {
  Sandbox box;
  scan_scenarios::BuildAreaTree(box.Tree(), box.Cwd());
  const std::string relative = (fs::path("..") / "tree").string();
  const RunResult result = box.Scan(relative);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, ConsoleOfScan(2));
  EXPECT_EQ(box.ReadReports(), scan_scenarios::ExpectAreaTree(ScanPaths(ScanRoot(relative))));
}

// Windows file names hold no control bytes.
#ifndef _WIN32
// A folder name holding a line feed and a GUID's text cannot forge a line in any report.
TEST(ScanEndToEndTest, FolderNameWithControlBytesForgesNoLine) {
  using namespace scan_scenarios;
  Sandbox box;
  const std::string evil = "x\n" + kGuid2 + ",1,forged\r";
  PutLibrary(box.Tree() / evil / "a.bgl", {Model(kGuid1, 9, "real")});
  const RunResult result = box.Scan(box.Tree().string());
  EXPECT_EQ(result.ExitCode, 0);
  const std::string shown = box.Tree().string() + "/x?" + kGuid2 + ",1,forged?/a.bgl";
  EXPECT_EQ(box.ReadReports(),
            (Reports{Lines({"BGL file:," + Field(shown), kGuid1 + ",FS9,real"}),
                     GuidReport({kGuid1 + ",1," + Field(shown)}), TextureReport({})}));
}

// Each report read back by Python's csv module (strict: a stray quote is an error), one record a
// line with its fields joined by a tab. Names hold no tab: a control byte is written as "?".
std::string ReadWithCsvModule(const Sandbox& box, const char* report) {
  const char* const kReader =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
      "    for record in csv.reader(f, strict=True):\n"
      "        sys.stdout.buffer.write(('\\t'.join(record) + '\\n').encode('latin-1'))\n";
  const fs::path python = "/usr/bin/python3";
  if (!fs::exists(python)) {
    ADD_FAILURE() << "the test reads the reports with " << python << " (tools/deps.sh native)";
    return {};
  }
  const RunResult read = RunProgram(python, {"-c", kReader, (box.Cwd() / report).string()},
                                    box.Cwd(), box.Path("capture"));
  EXPECT_EQ(read.ExitCode, 0) << report << ": " << read.Err;
  return read.Out;
}

// A CSV reader gets every field back whole from names that hold '"', ',' and ';': a folder
// "Smith, John", a file a,"b.bgl, a model bo,"h;use, textures with commas and quotes, and the GUID
// list's paths, joined by ';'.
TEST(ScanEndToEndTest, CsvReaderReadsEveryFieldBackWhole) {
  using namespace scan_scenarios;
  Sandbox box;
  const fs::path smith = box.Tree() / "Smith, John";
  PutTexture(smith / "texture" / "tile, dark.dds");
  PutLibrary(smith / "scenery" / "a,\"b.bgl",
             {Model(kGuid1, 10, "bo,\"h;use", {"tile, dark.dds", "a\"b\".dds", "plain.dds"})});
  PutLibrary(smith / "scenery" / "sub;x" / "c.bgl", {Model(kGuid1, 9, "second")});
  const RunResult result = box.Scan(box.Tree().string());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;

  const ScanPaths p(ScanRoot(box.Tree()));
  const std::string first = p("Smith, John/scenery/a,\"b.bgl");
  const std::string second = p("Smith, John/scenery/sub;x/c.bgl");
  const auto records = [](std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  };
  EXPECT_EQ(ReadWithCsvModule(box, "tarnwick.csv"),
            records({"BGL file:\t" + first, kGuid1 + "\tFS10\tbo,\"h;use",
                     "required textures:", "tile, dark.dds\tfound", "a\"b\".dds\tmissing",
                     "plain.dds\tmissing", "BGL file:\t" + second, kGuid1 + "\tFS9\tsecond"}));
  EXPECT_EQ(ReadWithCsvModule(box, "tarnwick_g.csv"),
            records({"Tarnwick - GUID occurence list", "GUID\toccurences\tBGL files",
                     kGuid1 + "\t2\t" + first + ";" + second}));
  EXPECT_EQ(ReadWithCsvModule(box, "tarnwick_t.csv"),
            records({"Tarnwick - texture list", "a\"b\".dds", "plain.dds", "tile, dark.dds"}));
}
#endif

// The file's block in the report: its file line and every line up to the next file line.
std::vector<std::string> Blocks(const std::string& report) {
  std::vector<std::string> blocks;
  size_t at = 0;
  while (at < report.size()) {
    size_t next = report.find("BGL file:,", at + 1);
    if (next == std::string::npos) next = report.size();
    blocks.push_back(report.substr(at, next - at));
    at = next;
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// The sample's areas are walked in the order the file system lists them, so its blocks are
// compared as a set.
TEST(ScanEndToEndTest, BundledSample) {
  using scan_scenarios::Lines;
  Sandbox box;
  const fs::path sample = box.Path("sim");
  const RunResult made = RunProgram(ProgramPath(BinDir() / "tools", "make_sample"),
                                    {sample.string()}, box.Cwd(), box.Path("capture"));
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  const RunResult result = box.Scan(sample.string());
  EXPECT_EQ(result.Out, ConsoleOfScan(3));
  const ScanPaths p(ScanRoot(sample));
  const std::string harbour = p("Addon Scenery/Harbour/scenery/harbour_lib.bgl");
  const std::string moor = p("Addon Scenery/Moor/scenery/moor objects.BGL");
  const std::string village = p("Addon Scenery/Village/scenery/village.bgl");
  const std::string lampPost = "{7D3E5F60-1A2B-4C3D-9E8F-0A1B2C3D4E5F}";
  const Reports reports = box.ReadReports();

  std::vector<std::string> expected = {
      Lines({"BGL file:," + harbour, "{4B1C0D2E-9F3A-4E21-8C55-1A2B3C4D5E01},FS10,harbour crane",
             "required textures:", "crane.dds,found", "stone.dds,found", "rust.dds,missing",
             "{4B1C0D2E-9F3A-4E21-8C55-1A2B3C4D5E02},FS10,boathouse",
             "required textures:", "Harbour Roof.dds,found", "CRANE.DDS,found",
             lampPost + ",FS10,lamp post", "required textures:", "lamp_glow.dds,found"}),
      Lines({"BGL file:," + moor, "{A0B1C2D3-E4F5-4061-8293-A4B5C6D7E801},FS9,standing stone",
             "required textures:", "granite.bmp,found", "grass.BMP,found",
             "{A0B1C2D3-E4F5-4061-8293-A4B5C6D7E802},FS9,sheepfold",
             "required textures:", "granite.bmp,found", "peat.bmp,missing"}),
      Lines({"BGL file:," + village, "{C9D8E7F6-A5B4-4C3D-8E2F-1A0B9C8D7E01},FS10,church",
             "required textures:", "church_wall.dds,missing", "Thatch.dds,found",
             lampPost + ",FS10,lamp post", "required textures:", "lamp_glow.dds,found",
             "{C9D8E7F6-A5B4-4C3D-8E2F-1A0B9C8D7E02},FS9,well"}),
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Blocks(reports.Report), expected);
  EXPECT_EQ(reports.Textures,
            scan_scenarios::TextureReport({"church_wall.dds", "crane.dds", "granite.bmp",
                                           "grass.BMP", "Harbour Roof.dds", "lamp_glow.dds",
                                           "peat.bmp", "rust.dds", "stone.dds", "Thatch.dds"}));
  EXPECT_NE(reports.Guids.find("\r\n" + lampPost + ",2,"), std::string::npos) << reports.Guids;
  // The harbour's airport places the crane, the lamp post, the boathouse and a bollard that no
  // library of the sample holds.
  const std::string airport = p("Addon Scenery/Harbour/scenery/HARBOUR_AP.BGL");
  EXPECT_EQ(reports.Placements, scan_scenarios::PlacementReport(
                                    {"{4B1C0D2E-9F3A-4E21-8C55-1A2B3C4D5E01},2,1," + airport,
                                     lampPost + ",3,2," + airport,
                                     "{4B1C0D2E-9F3A-4E21-8C55-1A2B3C4D5E02},1,1," + airport,
                                     "{0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0},2,0," + airport}));
  EXPECT_NE(result.Err.find("\r\n Placements: 8 of 4 GUIDs; 1 of those GUIDs (2 placements) is in "
                            "no library file of the scan: see tarnwick_p.csv.\r\n"),
            std::string::npos)
      << result.Err;
}

}  // namespace
}  // namespace tarnwick
