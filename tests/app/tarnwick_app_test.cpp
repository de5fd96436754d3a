// The tarnwick binary end to end: console bytes, exit codes and report files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dir.h"
#include "tests/app/install_keys.h"
#include "tests/app/program_runner.h"
#include "tests/scan/lib_scenarios.h"
#include "tests/support/bgl_builder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using scan_scenarios::kBanner;
// The expected console texts build on each other. kNotFound is the full output of a rejected
// folder, and kScanning is what stands on the console until the scan ends. A run that fails on a
// report must print exactly kScanning, while a scan that lists nothing prints kEmptyScan, which is
// kScanning plus the closing lines.
const std::string kNotFound = kBanner + " FS application not found or invalid scan folder!\r\n";
const std::string kScanning = kBanner + " Scanning files...\r\n";
const std::string kEmptyScan = kScanning + "\r\n Done!\r\n\r\n";
const std::string kEmptyGuidReport =
    "Tarnwick - GUID occurence list\r\nGUID,occurences,BGL files\r\n";
const std::string kEmptyTextureReport = "Tarnwick - texture list\r\n";
// Report names relative to the current folder of the run, so the tests look for them under Cwd().
const char* const kReports[] = {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv",
                                "tarnwick_p.csv"};

using app_test::AppPathValue;
using app_test::ReadBytes;
using app_test::RunResult;
using app_test::WriteBytes;

fs::path TarnwickBinary() {
  return app_test::ProgramPath(app_test::BinDir(), "tarnwick");
}

// A temporary area: the current folder "cwd", a Wine prefix "prefix" whose drive C: is
// prefix/drive_c (on Windows the registry's paths are made to lead there), a scenery folder
// "tree", and the place where the console output is caught.
class Sandbox : public app_test::TempArea {
 public:
  // "capture" lies beside "cwd" and not inside it, so the caught console output does not mix with
  // the reports and the files a test places there.
  Sandbox() : TempFolder("tarnwick-app-", {"cwd", "prefix", "tree", "capture"}) {}

  fs::path Cwd() const { return Root() / "cwd"; }
  fs::path DriveC() const { return Root() / "prefix" / "drive_c"; }

  // "$S" in text stands for the sandbox folder; "/" for the host separator.
  std::string Expand(std::string text) const {
    // Replaces the first "$S" in the text, so an argument or expected message can hold one sandbox
    // path. The empty root given to ScanPaths leaves just the change of separators: "$S/tree/"
    // becomes the sandbox folder followed by "tree", with host separators around it.
    if (const size_t at = text.find("$S"); at != std::string::npos) {
      text.replace(at, 2, Root().string());
    }
    return scan_scenarios::ScanPaths("")(text);
  }

  // Takes the arguments by value because they are expanded in place. The program starts in Cwd(),
  // which is why "../tree" reaches the sandbox's tree.
  RunResult Run(std::vector<std::string> arguments) const {
    for (std::string& argument : arguments) argument = Expand(argument);
    app_test::RunOptions options;
#ifndef _WIN32
    // The same prefix folder is handed to InstallKeys, so the run must be pointed at it to see the
    // install paths that a test set up.
    options.Env = {{"WINEPREFIX", Path("prefix")}};
#endif
    return app_test::RunProgram(TarnwickBinary(), arguments, Cwd(), Path("capture"), options);
  }
};

// A scenery tree without any library object: no BGL file with a model-data section.
void MakeSceneryWithoutModels(const fs::path& folder) {
  // Both files carry the extension, in lower and upper case, but neither is a usable BGL file.
  // They give the summary its "2 BGL files met" and "Passed over: 2 files".
  WriteBytes(folder / "scenery" / "not a bgl.bgl", "plain text");
  WriteBytes(folder / "scenery" / "empty.BGL", "");
  // No model refers to this texture, so it must not raise the texture counts: the summary still
  // says 0 found and 0 missing.
  WriteBytes(folder / "texture" / "wall.bmp", "BM");
  fs::create_directories(folder / "addon" / "scenery");
}

// A scenery tree with library objects in files found at several depths, with textures present
// and missing.
void MakeSceneryWithModels(const fs::path& folder) {
  using fixture::LibraryFile;
  using fixture::NumberedGuid;
  const fs::path scenery = folder / "Addon" / "scenery";
  fs::create_directories(scenery / "sub");
  // A failed ASSERT in a helper leaves the helper and not the calling test, which then goes on
  // with an incomplete tree.
  ASSERT_TRUE(fixture::WriteFileBytes(
      (scenery / "lib.bgl").string(),
      LibraryFile({{NumberedGuid(1), 10, "hangar", {"wall.bmp", "Roof.BMP"}, {}},
                   {NumberedGuid(2), 9, "tower", {}, {}}})));
  // Repeats the GUID of "hangar" from lib.bgl, so the GUID list has one entry with two occurrences
  // in two files. This copy names no textures, so its part of the per-file report has no texture
  // lines.
  ASSERT_TRUE(fixture::WriteFileBytes((scenery / "sub" / "second.BGL").string(),
                                      LibraryFile({{NumberedGuid(1), 10, "hangar", {}, {}}})));
  WriteBytes(folder / "Addon" / "texture" / "wall.bmp", "BM");
  // The model asks for "Roof.BMP" and the file is "roof.bmp" in the top texture folder. It must
  // still be found, and the report keeps the model's spelling.
  WriteBytes(folder / "texture" / "roof.bmp", "BM");
}

// With nothing to list, the per-file report is zero bytes long, while the GUID and texture lists
// still hold their headings. Where a test wrote "an earlier run" beforehand, the first check also
// shows that the old content was replaced.
void ExpectEmptyReports(const Sandbox& box) {
  EXPECT_EQ(ReadBytes(box.Cwd() / "tarnwick.csv"), "");
  EXPECT_EQ(ReadBytes(box.Cwd() / "tarnwick_g.csv"), kEmptyGuidReport);
  EXPECT_EQ(ReadBytes(box.Cwd() / "tarnwick_t.csv"), kEmptyTextureReport);
  EXPECT_EQ(ReadBytes(box.Cwd() / "tarnwick_p.csv"), scan_scenarios::PlacementReport({}));
}

// Arguments pass through Sandbox::Run and may hold "$S"; Registry goes to InstallKeys unexpanded,
// so its paths are written as Windows paths on drive C:.
struct AppCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::vector<AppPathValue> Registry;
};

// Nothing is scanned: the not-found message, exit code 2, the earlier reports left as they were,
// and a line on the standard error stream that says what was tried ("$S" stands for the sandbox).
TEST(TarnwickAppTest, RejectedFolderTouchesNoReport) {
  const std::string fsxKey = "HKEY_CURRENT_USER\\" + app_test::InstallKeyPath("10.0");
  const std::string fs9Key = "HKEY_CURRENT_USER\\" + app_test::InstallKeyPath("9.0");
  const std::string twoArguments =
      " 2 arguments given: the folder comes from the registry, as with none. Quote a folder whose "
      "name holds spaces to scan it, as in tarnwick \"Addon Scenery\".";
  const std::string noInstall = " No simulator install found in ";
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    std::vector<AppPathValue> Registry;
    std::vector<std::string> Said;  // each stands in the standard error stream, in this order
  };
  // A registry entry with an empty path differs from no entry: {"9.0", ""} gives "has no folder in
  // AppPath", not "has no such key". Messages that quote an install folder are split into pieces,
  // because the path between them depends on the host.
  const Case cases[] = {
      {"nothing installed",
       {},
       {},
       {noInstall, ": " + fsxKey + " has no such key, " + fs9Key + " has no such key.\r\n"}},
      {"argument names a file",
       {"$S/cwd/old.txt"},
       {},
       {" No folder to scan: \"$S/cwd/old.txt\" is not a folder.\r\n"}},
      {"argument names nothing",
       {"$S/absent"},
       {},
       {" No folder to scan: \"$S/absent\" does not exist.\r\n"}},
      {"empty argument", {""}, {}, {" No folder to scan: the folder given is empty.\r\n"}},
      {"two arguments act as none",
       {"$S/tree", "$S/tree"},
       {{"9.0", ""}},
       {twoArguments + "\r\n" + noInstall,
        fsxKey + " has no such key, " + fs9Key + " has no folder in \"AppPath\".\r\n"}},
      {"FSX chosen although only the FS9 folder exists",
       {},
       {{"9.0", R"(C:\FS9)"}, {"10.0", R"(C:\FSX)"}},
       {" No folder to scan: the FSX folder \"", "FSX", "\" (\"AppPath\" of " + fsxKey + " in ",
        ") does not exist.\r\n"}},
      {"install path that is a file",
       {},
       {{"10.0", R"(C:\FS9\fs9.exe)"}},
       {" No folder to scan: the FSX folder \"", "fs9.exe", ") is not a folder.\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Sandbox box;
    // Set up for every case: C:\FS9 is the folder that must not be used in place of a missing
    // C:\FSX, and fs9.exe is the file that one case names as its install path.
    fs::create_directories(box.DriveC() / "FS9");
    WriteBytes(box.DriveC() / "FS9" / "fs9.exe", "MZ");
    // Must come before the run. Nothing reads the variable later, but as a named object it lives
    // until the end of this case and is destroyed before box.
    const app_test::InstallKeys installs(box.Path("prefix"), c.Registry);
    WriteBytes(box.Cwd() / "tarnwick.csv", "an earlier run");
    WriteBytes(box.Cwd() / "old.txt", "a file");

    const RunResult result = box.Run(c.Arguments);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, kNotFound);
    size_t at = 0;
    for (std::string said : c.Said) {
      said = box.Expand(said);
      // The position carries over from piece to piece, so a piece cannot match ahead of the one
      // before it. Expand gives the expected text the same folder and separators as the arguments.
      at = result.Err.find(said, at);
      ASSERT_NE(at, std::string::npos) << said << " not in\n" << result.Err;
    }
    // The reasons end with the usage.
    EXPECT_TRUE(result.Err.ends_with(".\r\n usage: tarnwick [FOLDER]\r\n")) << result.Err;
    // The old text still in place and the other three files absent show that the folder is judged
    // before any report is opened for writing.
    EXPECT_EQ(ReadBytes(box.Cwd() / "tarnwick.csv"), "an earlier run");
    EXPECT_FALSE(fs::exists(box.Cwd() / "tarnwick_g.csv"));
    EXPECT_FALSE(fs::exists(box.Cwd() / "tarnwick_t.csv"));
    EXPECT_FALSE(fs::exists(box.Cwd() / "tarnwick_p.csv"));
  }
}

TEST(TarnwickAppTest, CompletedScanOfATreeWithoutModels) {
  const AppPathValue fsx = {"10.0", R"(C:\Sim\FSX)"};
  // A wrong choice of folder shows up as a failed run: "FSX before FS9" gives FS9 a path that does
  // not exist, and the two-argument case names an absent folder twice, so it succeeds just when
  // the registry is used.
  const AppCase cases[] = {
      {"absolute argument", {"$S/tree"}, {}},
      {"argument with trailing separator", {"$S/tree/"}, {}},
      {"relative argument", {"../tree"}, {}},
      {"FSX from the registry", {}, {fsx}},
      {"FSX before FS9", {}, {{"9.0", R"(C:\Absent)"}, fsx}},
      {"only FS9", {}, {{"9.0", R"(C:\Sim\FSX\)"}}},
      {"two arguments use the registry", {"$S/absent", "$S/absent"}, {fsx}},
  };
  for (const AppCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Sandbox box;
    MakeSceneryWithoutModels(box.Path("tree"));
    // The install folder gets the same content as "tree", so one set of expectations serves
    // arguments and registry alike.
    MakeSceneryWithoutModels(box.DriveC() / "Sim" / "FSX");
    const app_test::InstallKeys installs(box.Path("prefix"), c.Registry);
    WriteBytes(box.Cwd() / "tarnwick.csv", "an earlier run");

    const RunResult result = box.Run(c.Arguments);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, kEmptyScan);
    // The summary ends the standard error stream, after the hint for two arguments.
    const std::string summary =
        " 2 BGL files met, 0 library files reported with 0 models; texture references: 0 found, 0 "
        "missing.\r\n Passed over: 2 files.\r\n";
    EXPECT_NE(result.Err.find(summary), std::string::npos) << result.Err;
    // Compares two truth values: the hint must appear with two arguments and be absent with none
    // or one.
    EXPECT_EQ(result.Err.find("arguments given") != std::string::npos, c.Arguments.size() == 2);
    ExpectEmptyReports(box);
  }
}

TEST(TarnwickAppTest, TrailingSeparatorGivesIdenticalReports) {
  Sandbox box;
  MakeSceneryWithModels(box.Path("tree"));
  std::vector<std::string> reports[2];
  const char* const arguments[] = {"$S/tree", "$S/tree/"};
  for (int i = 0; i < 2; ++i) {
    // Both runs share one sandbox because the reports contain its paths. The second run writes
    // over the first one's files, so the bytes are copied after each run; had a failed second run
    // been let through, leftovers would be compared with themselves.
    ASSERT_EQ(box.Run({arguments[i]}).ExitCode, 0);
    for (const char* report : kReports) reports[i].push_back(ReadBytes(box.Cwd() / report));
  }
  EXPECT_EQ(reports[0], reports[1]);
}

// The reports show the install folder as the registry spells it, as Windows shows it, while the
// scan reads the folder as it is spelt on disk (on POSIX found without regard to case): files
// are read and textures found below it.
TEST(TarnwickAppTest, ReportsShowTheInstallFolderAsTheRegistrySpellsIt) {
  Sandbox box;
  MakeSceneryWithModels(box.DriveC() / "Sim" / "FSX");
  const app_test::InstallKeys installs(box.Path("prefix"), {{"10.0", R"(C:\sim\fsx)"}});
  const RunResult result = box.Run({});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Out, scan_scenarios::ConsoleOfScan(2));
  const std::string separator = platform::kPathSeparator;
  // The expected root joins the real location of drive C: with the registry's lower-case "sim" and
  // "fsx", although the folders on disk are "Sim" and "FSX". Below that root the names keep their
  // spelling on disk, as in "second.BGL".
  const scan_scenarios::ScanPaths p(box.DriveC().string() + separator + "sim" + separator + "fsx" +
                                    separator);
  const std::string lib = p("Addon/scenery/lib.bgl");
  const std::string second = p("Addon/scenery/sub/second.BGL");
  const std::string hangar = "{7A3C0001-1F01-4D2E-9B41-000000015EC7}";  // NumberedGuid(1)
  const std::string tower = "{7A3C0002-1F02-4D2E-9B41-000000025EC7}";
  using scan_scenarios::Lines;
  EXPECT_EQ(ReadBytes(box.Cwd() / "tarnwick.csv"),
            Lines({"BGL file:," + lib, hangar + ",FS10,hangar",
                   "required textures:", "wall.bmp,found", "Roof.BMP,found", tower + ",FS9,tower",
                   "BGL file:," + second, hangar + ",FS10,hangar"}));
  // The number counts occurrences over all files, and the paths of one GUID are joined by
  // semicolons: "hangar" has 2 with both files, "tower" 1 with lib.bgl.
  EXPECT_EQ(ReadBytes(box.Cwd() / "tarnwick_g.csv"),
            scan_scenarios::GuidReport({hangar + ",2," + lib + ";" + second, tower + ",1," + lib}));
}

struct FatalCase {
  const char* Name;
  // A plain function pointer, so the lambdas in the table must not capture; what they need arrives
  // as cwd.
  void (*Prepare)(const fs::path& cwd);
  const char* Report;  // named in the message
};

TEST(TarnwickAppTest, ReportThatCannotBeWrittenEndsTheRun) {
  // A folder cannot be opened as a file for writing. On Linux, /dev/full can be opened but refuses
  // data with a disk-full error, and even an empty tree gives these two lists a heading to write.
  const FatalCase cases[] = {
      {"folder in place of the report",
       [](const fs::path& cwd) { fs::create_directory(cwd / "tarnwick.csv"); }, "tarnwick.csv"},
      {"folder in place of the GUID list",
       [](const fs::path& cwd) { fs::create_directory(cwd / "tarnwick_g.csv"); }, "tarnwick_g.csv"},
      {"folder in place of the texture list",
       [](const fs::path& cwd) { fs::create_directory(cwd / "tarnwick_t.csv"); }, "tarnwick_t.csv"},
      {"folder in place of the placement list",
       [](const fs::path& cwd) { fs::create_directory(cwd / "tarnwick_p.csv"); }, "tarnwick_p.csv"},
#ifdef __linux__
      {"full disk under the GUID list",
       [](const fs::path& cwd) { fs::create_symlink("/dev/full", cwd / "tarnwick_g.csv"); },
       "tarnwick_g.csv"},
      {"full disk under the texture list",
       [](const fs::path& cwd) { fs::create_symlink("/dev/full", cwd / "tarnwick_t.csv"); },
       "tarnwick_t.csv"},
#endif
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Sandbox box;
    c.Prepare(box.Cwd());
    const RunResult result = box.Run({"$S/tree"});
    // Exit code 1 marks a run that broke off, as opposed to 2 for a folder that was not accepted.
    // The console must stop at kScanning whichever report fails, the last one included.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, kScanning);
    EXPECT_NE(result.Err.find(c.Report), std::string::npos) << result.Err;
  }
}

#ifdef __linux__
// A link under the report's name is refused before anything is written through it.
TEST(TarnwickAppTest, LinkToDevFullAsThePerFileReportEndsTheRun) {
  Sandbox box;
  MakeSceneryWithModels(box.Path("tree"));
  // A first run proves that this tree puts content into the per-file report, so the failure of the
  // second run is not tested on an empty one.
  ASSERT_EQ(box.Run({"$S/tree"}).ExitCode, 0);
  ASSERT_NE(ReadBytes(box.Cwd() / "tarnwick.csv"), "") << "the scan listed no file";
  // Creating the link fails while a file of that name exists.
  fs::remove(box.Cwd() / "tarnwick.csv");
  fs::create_symlink("/dev/full", box.Cwd() / "tarnwick.csv");
  const RunResult result = box.Run({"$S/tree"});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out.find(" Done!"), std::string::npos);
  EXPECT_NE(result.Err.find("tarnwick.csv"), std::string::npos) << result.Err;
}
#endif

TEST(TarnwickAppTest, AppPathOfAnotherTypeEndsTheRun) {
  Sandbox box;
  fs::create_directories(box.DriveC() / "FS9");
  // FS9 is a valid install here, yet the run must not fall back to it: a number where the FSX path
  // should be text is an error, with exit code 1.
  const app_test::InstallKeys installs(box.Path("prefix"),
                                       {{"9.0", R"(C:\FS9)"}, {"10.0", "", /*IsNumber=*/true}});
  const RunResult result = box.Run({});
  EXPECT_EQ(result.ExitCode, 1);
  // The banner alone shows that the run ended before the scan began and without the not-found
  // message.
  EXPECT_EQ(result.Out, kBanner);
  EXPECT_NE(result.Err.find("AppPath"), std::string::npos) << result.Err;
  for (const char* report : kReports) EXPECT_FALSE(fs::exists(box.Cwd() / report)) << report;
}

}  // namespace
}  // namespace tarnwick
