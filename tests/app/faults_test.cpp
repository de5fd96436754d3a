// Faults of the host, met by the tarnwick binary: reports that cannot be created or written,
// scans interrupted or started twice in one folder, special files named like BGL files, folders
// that cannot be listed and a tree deeper than the host's path limit. Files and folders that vanish
// or shrink after the walk listed them are met through the library scan itself, with a subclass
// that changes the tree at that moment. In every case the other files' lines must stay complete and
// correct: each run is compared with a run over the same tree without the fault, whose reports are
// checked against the known ones. Special files, permissions, links and the over-long chain are
// tested on POSIX hosts only.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#ifdef __linux__
#include <sys/mount.h>
#endif
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir.h"
#include "platform/staging.h"
#include "platform/textfile.h"
#include "scan/lib_search.h"
#include "tests/app/blocked_scan.h"
#include "tests/app/program_runner.h"
#include "tests/scan/lib_scenarios.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/mdl_builder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using app_test::ReadBytes;
using app_test::RunResult;
using app_test::WriteBytes;

const char* const kReports[] = {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv",
                                "tarnwick_p.csv"};

// The three reports of a run, in the order they are written.
using ReportTexts = std::vector<std::string>;

// A temporary area: the current folder "cwd", an empty Wine prefix "prefix", the scenery tree
// "tree" and "capture" for the console output. Every folder may be entered by any user, so that
// an unprivileged run can read the tree and write its reports.
class Sandbox : public app_test::TempArea {
 public:
  Sandbox() : TempFolder("tarnwick-faults-", {"cwd", "prefix", "tree", "capture"}) {
    fs::permissions(Root(), fs::perms::all);
    fs::permissions(Root() / "cwd", fs::perms::all);
  }

  fs::path Tree() const { return Root() / "tree"; }
  fs::path Cwd() const { return Root() / "cwd"; }

  // The program on the tree (on POSIX with an empty Wine prefix); a run of more than 120 s is
  // blocked.
  RunResult Run(bool unprivileged = false) const {
    app_test::RunOptions options;
    options.Unprivileged = unprivileged;
    return Run(options);
  }
  RunResult Run(app_test::RunOptions options) const {
#ifndef _WIN32
    options.Env.push_back({"WINEPREFIX", (Root() / "prefix").string()});
#endif
    return app_test::RunProgram(Program(options.Unprivileged), {Tree().string()}, Cwd(),
                                Root() / "capture", options);
  }
  // The program; for an unprivileged run a copy in the sandbox, which any user can reach even
  // when the build lies below a folder closed to others (a checkout in /root).
  fs::path Program(bool forOthers) const {
    const fs::path built = app_test::ProgramPath(app_test::BinDir(), "tarnwick");
    if (!forOthers) return built;
    const fs::path copy = Root() / "bin" / built.filename();
    if (!fs::exists(copy)) {
      fs::create_directories(copy.parent_path());
      fs::permissions(copy.parent_path(), fs::perms::all);
      fs::copy_file(built, copy);
      fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    }
    return copy;
  }
  ReportTexts ReadReports() const {
    ReportTexts reports;
    for (const char* report : kReports) reports.push_back(ReadBytes(Cwd() / report));
    return reports;
  }
};

// Library files that load, a model-less file and textures present in both texture folders: the
// files whose lines every fault must leave as they are.
void MakeGoodTree(const fs::path& tree) {
  using fixture::LibraryFile;
  using fixture::NumberedGuid;
  const fs::path scenery = tree / "Area" / "scenery";
  fs::create_directories(scenery / "sub");
  ASSERT_TRUE(fixture::WriteFileBytes(
      (scenery / "lib.bgl").string(),
      LibraryFile({{NumberedGuid(1), 10, "tree", {"bark.dds", "leaf.dds"}, {}},
                   {NumberedGuid(2), 9, "hangar", {"wall.bmp"}, {}}})));
  ASSERT_TRUE(
      fixture::WriteFileBytes((scenery / "sub" / "copy.BGL").string(),
                              LibraryFile({{NumberedGuid(1), 10, "tree", {"Bark.dds"}, {}}})));
  WriteBytes(tree / "Other" / "text.bgl", "not a BGL file");
  WriteBytes(tree / "Area" / "texture" / "wall.bmp", "BM");
  WriteBytes(tree / "texture" / "bark.dds", "DDS");
}

// The reports of a scan of the good tree at tree.
ReportTexts GoodTreeReports(const fs::path& tree) {
  using scan_scenarios::Lines;
  const scan_scenarios::ScanPaths p(scan_scenarios::ScanRoot(tree));
  const std::string lib = p("Area/scenery/lib.bgl");
  const std::string copy = p("Area/scenery/sub/copy.BGL");
  const std::string model1 = "{7A3C0001-1F01-4D2E-9B41-000000015EC7}";  // NumberedGuid(1)
  const std::string model2 = "{7A3C0002-1F02-4D2E-9B41-000000025EC7}";
  return {
      Lines({"BGL file:," + lib, model1 + ",FS10,tree", "required textures:", "bark.dds,found",
             "leaf.dds,missing", model2 + ",FS9,hangar", "required textures:", "wall.bmp,found",
             "BGL file:," + copy, model1 + ",FS10,tree", "required textures:", "Bark.dds,found"}),
      scan_scenarios::GuidReport({model1 + ",2," + lib + ";" + copy, model2 + ",1," + lib}),
      scan_scenarios::TextureReport({"bark.dds", "leaf.dds", "wall.bmp"}),
      scan_scenarios::PlacementReport({})};
}

// The summary of a scan of the good tree at tree: its text.bgl is passed over.
std::string GoodTreeSummary(const fs::path& tree) {
  return scan_scenarios::Lines(
      {" 3 BGL files met, 2 library files reported with 3 models; texture references: 3 found, "
       "1 missing.",
       " Passed over: 1 file.",
       "   1 is not of this format: \"" + (tree / "Other" / "text.bgl").string() + "\""});
}

// The run without the fault, as every faulty run must reproduce it.
struct Reference {
  RunResult Run;
  ReportTexts Reports;
};

// The run of the tree as it stands, which must give the expected reports and handle dots files.
Reference RunReference(const Sandbox& box, const ReportTexts& expected, int dots,
                       const std::string& summary, bool unprivileged = false) {
  Reference reference{box.Run(unprivileged), box.ReadReports()};
  if (reference.Run.NoUnprivilegedUser) return reference;
  EXPECT_EQ(reference.Run.ExitCode, 0) << reference.Run.Err;
  EXPECT_EQ(reference.Run.Out, scan_scenarios::ConsoleOfScan(dots));
  EXPECT_EQ(reference.Run.Err, summary);
  EXPECT_EQ(reference.Reports, expected);
  return reference;
}

Reference RunGoodTreeReference(const Sandbox& box, bool unprivileged = false) {
  return RunReference(box, GoodTreeReports(box.Tree()), 2, GoodTreeSummary(box.Tree()),
                      unprivileged);
}

// ---- Reports -----------------------------------------------------------------------------------

// The console output of a run that ends before the walk: the banner and " Scanning files...".
std::string ConsoleBeforeTheWalk() {
  const std::string scan = scan_scenarios::ConsoleOfScan(0);
  return scan.substr(0, scan.find(" Scanning files...\r\n") + 20);
}

// Reports of an earlier run, each its own bytes, in folder.
void PutEarlierReports(const fs::path& folder) {
  for (const char* report : kReports) WriteBytes(folder / report, std::string("earlier ") + report);
}

// The reports of the earlier run are as they were, but for the one named except; the folder holds
// nothing else (no temporary file of the run) but the names in also.
void ExpectEarlierReports(const fs::path& folder, const std::string& except = {},
                          std::vector<std::string> also = {}) {
  for (const char* report : kReports) {
    if (report == except) continue;
    EXPECT_EQ(ReadBytes(folder / report), std::string("earlier ") + report) << report;
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  also.insert(also.end(), std::begin(kReports), std::end(kReports));
  std::sort(names.begin(), names.end());
  std::sort(also.begin(), also.end());
  EXPECT_EQ(names, also);
}

// A report name that cannot take a report ends the run with exit code 1 and the message on the
// standard error stream, before the walk; the earlier reports stay as they were.
TEST(HostFaultTest, ReportFaultEndsTheRunAndKeepsTheEarlierReports) {
  // What stands under the report's name. A link is never followed and a FIFO never opened, so
  // neither /dev/full nor a FIFO without a reader can take or block the run.
  enum class InPlace { Folder, LinkToDevFull, Fifo };
  struct Case {
    const char* name;
    const char* report;  // the report that fails; named in the message
    InPlace what;
  };
  const Case cases[] = {
      {"folder in place of the per-file report", "tarnwick.csv", InPlace::Folder},
      {"folder in place of the GUID list", "tarnwick_g.csv", InPlace::Folder},
      {"folder in place of the texture list", "tarnwick_t.csv", InPlace::Folder},
      {"folder in place of the placement list", "tarnwick_p.csv", InPlace::Folder},
#ifndef _WIN32
      {"FIFO in place of the per-file report", "tarnwick.csv", InPlace::Fifo},
      {"FIFO in place of the texture list", "tarnwick_t.csv", InPlace::Fifo},
#endif
#ifdef __linux__
      {"link to /dev/full as the per-file report", "tarnwick.csv", InPlace::LinkToDevFull},
      {"link to /dev/full as the GUID list", "tarnwick_g.csv", InPlace::LinkToDevFull},
      {"link to /dev/full as the texture list", "tarnwick_t.csv", InPlace::LinkToDevFull},
      {"link to /dev/full as the placement list", "tarnwick_p.csv", InPlace::LinkToDevFull},
#endif
  };
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutEarlierReports(box.Cwd());
    const fs::path inPlace = box.Cwd() / c.report;
    fs::remove(inPlace);
    fs::file_type type = fs::file_type::directory;
    switch (c.what) {
      case InPlace::Folder:
        fs::create_directory(inPlace);
        break;
      case InPlace::LinkToDevFull:
        fs::create_symlink("/dev/full", inPlace);
        type = fs::file_type::symlink;
        break;
      case InPlace::Fifo:
#ifndef _WIN32
        ASSERT_EQ(mkfifo(inPlace.c_str(), 0644), 0) << std::strerror(errno);
        type = fs::file_type::fifo;
#else
        FAIL() << "Windows has no FIFOs";
#endif
        break;
    }
    const RunResult run = box.Run();
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, ConsoleBeforeTheWalk());  // refused before the walk: no dot
    EXPECT_NE(run.Err.find("cannot create " + std::string(c.report) + ":"), std::string::npos)
        << run.Err;
    ExpectEarlierReports(box.Cwd(), c.report);
    EXPECT_EQ(fs::symlink_status(inPlace).type(), type);  // left as it was
    fs::remove_all(inPlace);
  }
}

#ifdef __linux__
// A small tmpfs mounted for the life of the object (root only): a real file system that fills up.
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& at, uintmax_t bytes) : at_(at) {
    fs::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ = mount("tarnwick-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    error_ = mounted_ ? 0 : errno;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  int Error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  int error_ = 0;
};

uintmax_t Pages(uintmax_t bytes) {
  constexpr uintmax_t kPage = 4096;
  return (bytes + kPage - 1) / kPage * kPage;
}

// A file system that fills up under the reports: the run ends with exit code 1 at the first
// report that cannot be written, which the message names; the earlier reports stay as they were
// and the run's temporary files are gone. The per-file report is written out before the first
// summary is created, so a full disk never names a summary while the per-file report failed.
TEST(HostFaultTest, FullFileSystemNamesTheFirstReportThatFailed) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root (CI runs as root)";
  Sandbox box;
  // lib0.bgl to lib299.bgl, each with one model and one texture that is missing. Windows lists
  // and sorts these names in the order of their bytes ("." and " " before the digits).
  std::vector<std::string> numbers;
  for (int i = 0; i < 300; ++i) numbers.push_back(std::to_string(i));
  const auto texture = [](const std::string& number) {
    return "texture number " + number + " of the library.dds";
  };
  const auto libraryName = [](const std::string& number) { return "lib" + number + ".bgl"; };
  const scan_scenarios::ScanPaths p(scan_scenarios::ScanRoot(box.Tree()));
  std::string perFile;
  std::string guids;
  std::string textures;
  std::string placements;
  std::sort(numbers.begin(), numbers.end(), [&](const std::string& a, const std::string& b) {
    return libraryName(a) < libraryName(b);
  });
  for (const std::string& number : numbers) {
    const std::string guid =
        "{11111111-2222-3333-4444-" + std::string(12 - number.size(), '0') + number + "}";
    const std::string file = libraryName(number);
    // Each library file places its own object too.
    scan_scenarios::PutPlacing(box.Tree() / file, {guid},
                               {scan_scenarios::Model(guid, 10, "model", {texture(number)})});
    perFile += scan_scenarios::Lines({"BGL file:," + p(file), guid + ",FS10,model",
                                      "required textures:", texture(number) + ",missing"});
    guids += scan_scenarios::Lines({guid + ",1," + p(file)});
    placements += scan_scenarios::Lines({guid + ",1,1," + p(file)});
  }
  std::sort(numbers.begin(), numbers.end(),
            [&](const std::string& a, const std::string& b) { return texture(a) < texture(b); });
  for (const std::string& number : numbers) textures += scan_scenarios::Lines({texture(number)});
  const Reference reference =
      RunReference(box,
                   {perFile, scan_scenarios::GuidReport({}) + guids,
                    scan_scenarios::TextureReport({}) + textures,
                    scan_scenarios::PlacementReport({}) + placements},
                   300,
                   " 300 BGL files met, 300 library files reported with 300 "
                   "models; texture references: 0 found, 300 missing.\r\n"
                   " Placements: 300 of 300 GUIDs; 0 of those GUIDs (0 placements) are in no "
                   "library file of the scan: see tarnwick_p.csv.\r\n");
  for (const std::string& report : reference.Reports) ASSERT_GT(report.size(), 8192u);

  const fs::path full = box.Root() / "full";
  // The earlier reports take a page each.
  uintmax_t before = std::size(kReports) * 4096;
  for (size_t failing = 0; failing < std::size(kReports); ++failing) {
    SCOPED_TRACE(kReports[failing]);
    // Room for the earlier reports, the new ones before it and all but one page of its own.
    const SmallFileSystem disk(full, before + Pages(reference.Reports[failing].size()) - 4096);
    ASSERT_TRUE(disk.Mounted()) << std::strerror(disk.Error());
    PutEarlierReports(full);
    const RunResult run =
        app_test::RunProgram(app_test::ProgramPath(app_test::BinDir(), "tarnwick"),
                             {box.Tree().string()}, full, box.Root() / "capture");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out.find(" Done!"), std::string::npos);
    EXPECT_NE(run.Err.find("cannot write " + std::string(kReports[failing]) + ": "),
              std::string::npos)
        << run.Err;
    ExpectEarlierReports(full);
    before += Pages(reference.Reports[failing].size());
  }
}
#endif

// ---- Runs at the same time, interrupted runs ---------------------------------------------------

// While a scan runs in a folder (here: while this process holds the folder's lock, as a running
// scan does), a second scan there is refused before it touches a report: exit code 1 and a message
// that names the folder, nothing on the standard output after the banner. Once the lock goes,
// the next scan runs.
TEST(HostFaultTest, SecondScanInTheSameFolderIsRefused) {
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);
  PutEarlierReports(box.Cwd());
  {
    const platform::FolderLock running = platform::FolderLock::Take(box.Cwd().string());
    ASSERT_EQ(running.Outcome(), platform::FolderLock::State::Held);
    const RunResult run = box.Run();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, reference.Run.Out.substr(0, reference.Run.Out.find(" Scanning files...")));
    EXPECT_NE(run.Err.find(fs::canonical(box.Cwd()).string()), std::string::npos) << run.Err;
#ifdef _WIN32
    ExpectEarlierReports(box.Cwd(), {}, {"tarnwick.lock"});  // the lock this process holds
#else
    ExpectEarlierReports(box.Cwd());
#endif
  }
  const RunResult next = box.Run();
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_EQ(box.ReadReports(), reference.Reports);
}

#ifndef _WIN32
// A run of the sandbox's tree whose standard output blocks after dots dots.
app_test::BlockedScan BlockedRun(const Sandbox& box, size_t dots) {
  return app_test::BlockedScan({app_test::ProgramPath(app_test::BinDir(), "tarnwick"),
                                box.Tree().string(), box.Cwd(), box.Root() / "prefix", dots});
}

// A scan interrupted in the middle of its walk leaves the earlier reports as they were, and with
// them no file of its own; only a kill (which no program can answer) leaves its temporary per-file
// report. Nothing blocks the next run.
TEST(HostFaultTest, InterruptedScanLeavesTheEarlierReports) {
  Sandbox box;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(fixture::WriteFileBytes(
        (box.Tree() / ("lib" + std::to_string(i + 10) + ".bgl")).string(),
        fixture::LibraryFile({{fixture::NumberedGuid(i + 1), 10, "model", {"wall.dds"}, {}}})));
  }
  const Reference reference{box.Run(), box.ReadReports()};
  ASSERT_EQ(reference.Run.ExitCode, 0) << reference.Run.Err;
  ASSERT_EQ(reference.Run.Out, scan_scenarios::ConsoleOfScan(20));

  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    PutEarlierReports(box.Cwd());
    app_test::BlockedScan run = BlockedRun(box, 3);
    ASSERT_TRUE(run.Blocks()) << "the run did not block on its fourth dot";
    const std::string leftover = "tarnwick.csv." + std::to_string(run.Pid()) + ".tmp";
    EXPECT_EQ(run.Interrupt(signal), signal);
    if (signal == SIGKILL) {
      ExpectEarlierReports(box.Cwd(), {}, {leftover});
      fs::remove(box.Cwd() / leftover);
    } else {
      ExpectEarlierReports(box.Cwd());
    }
  }
  const RunResult next = box.Run();
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_EQ(box.ReadReports(), reference.Reports);
}
#endif

#ifndef _WIN32
// A running scan holds the lock of its current folder: a second scan started there while the first
// is in the middle of its walk is refused and touches nothing; the first then ends with its whole
// set of reports.
TEST(HostFaultTest, SecondScanIsRefusedWhileTheFirstIsUnderWay) {
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);
  PutEarlierReports(box.Cwd());
  app_test::BlockedScan first = BlockedRun(box, 1);
  ASSERT_TRUE(first.Blocks()) << "the run did not block on its second dot";
  const RunResult second = box.Run();
  EXPECT_EQ(second.ExitCode, 1);
  EXPECT_NE(second.Err.find("another scan is writing its reports in "), std::string::npos)
      << second.Err;
  ExpectEarlierReports(box.Cwd(), {}, {"tarnwick.csv." + std::to_string(first.Pid()) + ".tmp"});
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(box.ReadReports(), reference.Reports);
}
#endif

// ---- Standard streams
// ----------------------------------------------------------------------------

// Console output has nobody to report a failure to: a closed standard stream, or an output pipe
// whose reader has gone, neither ends the scan nor lets a report take the stream's place.
TEST(HostFaultTest, ClosedOrBrokenStandardStreamsNeitherEndNorMisdirectTheScan) {
  using app_test::Stream;
  struct Case {
    const char* name;
    Stream in, out, err;
  };
  const Case cases[] = {
      {"standard output closed", Stream::Captured, Stream::Closed, Stream::Captured},
      {"standard output a broken pipe", Stream::Captured, Stream::BrokenPipe, Stream::Captured},
      {"all three closed", Stream::Closed, Stream::Closed, Stream::Closed},
  };
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* report : kReports) fs::remove(box.Cwd() / report);
    app_test::RunOptions options;
    options.In = c.in;
    options.Out = c.out;
    options.Err = c.err;
    const RunResult run = box.Run(options);
    EXPECT_EQ(run.Signal, 0);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(box.ReadReports(), reference.Reports);
  }
}

// bgldump likewise: a closed standard output is the null device, so the run ends well; a broken
// pipe fails the output, which the run reports with exit code 1 instead of dying on the signal.
TEST(HostFaultTest, BgldumpWithAClosedOrBrokenStandardOutput) {
  using app_test::Stream;
  Sandbox box;
  const fs::path file = box.Tree() / "airport.bgl";
  fixture::BglLayout layout;
  layout.Sections.push_back(
      fixture::Section(fixture::kTypeAirport,
                       {fixture::RecordGroup({fixture::Record6(0x3, fixture::Pattern(46))})}));
  ASSERT_TRUE(fixture::WriteFileBytes(file.string(), fixture::BuildBgl(layout)));
  const auto dump = [&](Stream out) {
    app_test::RunOptions options;
    options.Out = out;
    return app_test::RunProgram(app_test::ProgramPath(app_test::BinDir(), "bgldump"),
                                {file.string()}, box.Cwd(), box.Root() / "capture", options);
  };
  const RunResult closed = dump(Stream::Closed);
  EXPECT_EQ(closed.Signal, 0);
  EXPECT_EQ(closed.ExitCode, 0) << closed.Err;
  EXPECT_EQ(closed.Err, "");
  const RunResult broken = dump(Stream::BrokenPipe);
  EXPECT_EQ(broken.Signal, 0);
  EXPECT_EQ(broken.ExitCode, 1);
  EXPECT_NE(broken.Err.find("cannot write the standard output"), std::string::npos) << broken.Err;
}

#ifndef _WIN32
// A summary's figures of what the scan reported: its first line from the count of library files
// on. Files passed over add to the files met, and lines of their own.
std::string ReportedFigures(const std::string& summary) {
  const size_t met = summary.find(" met, ");
  return summary.substr(met == std::string::npos ? 0 : met, summary.find("\r\n") - met);
}

void ExpectSameAsReference(const Sandbox& box, const RunResult& run, const Reference& reference) {
  EXPECT_FALSE(run.TimedOut) << "the run was blocked";
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, reference.Run.Out);
  EXPECT_EQ(ReportedFigures(run.Err), ReportedFigures(reference.Run.Err)) << run.Err;
  EXPECT_EQ(box.ReadReports(), reference.Reports);
}

// ---- Special files -----------------------------------------------------------------------------

// A FIFO, a socket or a device named like a BGL file is not a regular file: it is skipped as a
// file that cannot be opened, and opening it neither blocks nor reads from it.
TEST(HostFaultTest, SpecialFilesNamedLikeBglFilesAreSkipped) {
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);

  const fs::path scenery = box.Tree() / "Area" / "scenery";
  ASSERT_EQ(mkfifo((scenery / "pipe.bgl").c_str(), 0644), 0) << std::strerror(errno);
  {
    const std::string socketPath = (scenery / "sock.bgl").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    close(fd);  // the socket file stays
  }
  fs::create_symlink("/dev/zero", scenery / "zero.bgl");        // endless bytes
  fs::create_symlink("/dev/null", scenery / "null.BGL");        // a device of no bytes
  fs::create_symlink("pipe.bgl", scenery / "to pipe.bgl");      // a link to the FIFO
  fs::create_symlink("nowhere.bgl", scenery / "dangling.bgl");  // a link to nothing
  ASSERT_TRUE(fs::is_fifo(scenery / "pipe.bgl"));
  ASSERT_TRUE(fs::is_socket(scenery / "sock.bgl"));

  ExpectSameAsReference(box, box.Run(), reference);
}

// Whether the programs were built with a sanitizer, whose shadow memory no limit on the address
// space leaves room for, and which needs file handles of its own.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// ---- Folders that cannot be listed -------------------------------------------------------------

// The first folder on the way to path (path included) that other users cannot pass; empty when
// there is none.
fs::path FolderClosedToOthers(const fs::path& path) {
  fs::path closed;
  for (fs::path folder = fs::absolute(path);; folder = folder.parent_path()) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) closed = folder;
    if (folder == folder.parent_path()) return closed;
  }
}

// Folders without read and search permission, and links to folders that are not there: nothing
// in or below them is listed. Permissions do not bind root, so a run as root takes the user nobody
// (reference and faulty run alike).
TEST(HostFaultTest, FolderThatCannotBeListedContributesNothing) {
  Sandbox box;
  if (const fs::path closed = FolderClosedToOthers(box.Root()); geteuid() == 0 && !closed.empty()) {
    GTEST_SKIP() << "the user nobody cannot reach the scratch folder " << box.Root() << ": "
                 << closed << " is closed to other users (set TMPDIR to a folder they can enter)";
  }
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box, true);
  if (reference.Run.NoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";

  const std::vector<uint8_t> hidden =
      fixture::LibraryFile({{fixture::NumberedGuid(99), 10, "hidden", {"hidden.dds"}, {}}});
  const fs::path locked = box.Tree() / "Area" / "scenery" / "locked";
  const fs::path unreadable = box.Tree() / "Area" / "unreadable";
  const fs::path unsearchable = box.Tree() / "unsearchable";
  for (const fs::path& folder : {locked, unreadable, unsearchable}) {
    fs::create_directories(folder / "below");
    ASSERT_TRUE(fixture::WriteFileBytes((folder / "inside.bgl").string(), hidden));
    ASSERT_TRUE(fixture::WriteFileBytes((folder / "below" / "deeper.bgl").string(), hidden));
  }
  fs::permissions(locked, fs::perms::none);
  fs::permissions(unreadable, fs::perms::owner_exec | fs::perms::group_exec |
                                  fs::perms::others_exec);  // can be passed, not listed
  fs::permissions(unsearchable, fs::perms::owner_read | fs::perms::group_read |
                                    fs::perms::others_read);  // can be listed, not entered
  fs::create_symlink(box.Tree() / "absent", box.Tree() / "Area" / "gone");
  fs::create_symlink(box.Tree() / "absent.bgl", box.Tree() / "Area" / "gone.bgl");

  const RunResult run = box.Run(true);
  ExpectSameAsReference(box, run, reference);
  // Nothing below them is met, but the summary names each folder with the host's reason.
  const std::string denied = " (" + std::string(std::strerror(EACCES)) + ")";
  const std::string area = (box.Tree() / "Area").string();
  EXPECT_NE(run.Err.find(" could not be listed: \"" + area + "/scenery/locked/\"" + denied +
                         ", \"" + area + "/unreadable/\"" + denied + ", \"" +
                         (unsearchable / "below").string() + "/\"" + denied + "\r\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("   3 folders could not be listed: "), std::string::npos) << run.Err;
}

// A scan folder that cannot be listed scans nothing: for want of file handles (the limit leaves
// the standard streams, the lock of the current folder and the report, so the walk's listing of
// the scan folder finds none), or for want of permission (mode 000, as a user). Exit code 2, the
// reason on the standard error stream, and the reports of an earlier run as they were.
TEST(HostFaultTest, ScanFolderThatCannotBeListedScansNothing) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs file handles of its own";
  const std::string notFound = " FS application not found or invalid scan folder!\r\n";
  {
    Sandbox box;
    MakeGoodTree(box.Tree());
    PutEarlierReports(box.Cwd());
    app_test::RunOptions options;
    options.OpenFileLimit = 5;
    const RunResult run = box.Run(options);
    ASSERT_NE(run.ExitCode, 123) << "the limit could not be set";
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_EQ(run.Out, ConsoleBeforeTheWalk() + notFound);
    EXPECT_EQ(run.Err,
              scan_scenarios::Lines({" No folder to scan: \"" + box.Tree().string() +
                                         "\" could not be listed (" + std::strerror(EMFILE) + ").",
                                     " usage: tarnwick [FOLDER]"}));
    ExpectEarlierReports(box.Cwd());
  }
  {
    Sandbox box;
    MakeGoodTree(box.Tree());
    PutEarlierReports(box.Cwd());
    fs::permissions(box.Tree(), fs::perms::none);
    const RunResult run = box.Run(/*unprivileged=*/true);
    fs::permissions(box.Tree(), fs::perms::owner_all);
    if (run.NoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_EQ(run.Out, scan_scenarios::kBanner + notFound);
    EXPECT_EQ(run.Err,
              scan_scenarios::Lines({" No folder to scan: \"" + box.Tree().string() +
                                         "\" could not be listed (" + std::strerror(EACCES) + ").",
                                     " usage: tarnwick [FOLDER]"}));
    ExpectEarlierReports(box.Cwd());
  }
}

// Every thread count writes the bytes of one, the whole summary included, on a tree whose folders
// that cannot be listed (as a user) come after library files, among files that fail to load and
// files of other formats: each is counted in its turn, as one thread meets it.
TEST(HostFaultTest, EveryThreadCountWritesTheWholeSummaryOfOne) {
  Sandbox box;
  scan_scenarios::BuildOrderStress(box.Tree());
  const fs::path locked[] = {box.Tree() / "Area 5" / "locked",
                             box.Tree() / "Area 9" / "scenery" / "sub", box.Tree() / "Area 20"};
  for (const fs::path& folder : locked) {
    fs::create_directories(folder);
    ASSERT_TRUE(fixture::WriteFileBytes(
        (folder / "hidden.bgl").string(),
        fixture::LibraryFile({{fixture::NumberedGuid(7), 10, "x", {}, {}}})));
  }
  // Any user may walk the tree but for the locked folders.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(box.Tree())) {
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
  }
  for (const fs::path& folder : locked) fs::permissions(folder, fs::perms::none);
  const auto scan = [&box](unsigned threads) {
    for (const char* report : kReports) fs::remove(box.Cwd() / report);
    app_test::RunOptions options;
    options.Unprivileged = true;
    options.Env.push_back({"TARNWICK_THREADS", std::to_string(threads)});
    return std::pair(box.Run(options), box.ReadReports());
  };
  const auto [one, reports] = scan(1);
  for (const fs::path& folder : locked) fs::permissions(folder, fs::perms::owner_all);
  if (one.NoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to run as";
  for (const fs::path& folder : locked) fs::permissions(folder, fs::perms::none);
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  ASSERT_NE(one.Err.find("   3 folders could not be listed: "), std::string::npos) << one.Err;
  ASSERT_NE(one.Err.find(" failed to load ("), std::string::npos) << one.Err;
  ASSERT_NE(one.Err.find(" are not of this format: "), std::string::npos) << one.Err;
  for (const unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const auto [run, runReports] = scan(threads);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, one.Out);
    EXPECT_EQ(run.Err, one.Err);
    EXPECT_EQ(runReports, reports);
  }
  for (const fs::path& folder : locked) fs::permissions(folder, fs::perms::owner_all);
}

// Texture folders listed while file handles run short, on 8 threads: every texture exists, so a
// "missing" line is a presence test the host could not answer. Each such line is counted in the
// summary as not checked, with the folder and the reason, and the exit code (3) says the results
// are incomplete; never a silent "missing". Under some limits the host answers everything.
TEST(HostFaultTest, TextureFolderThatCannotBeListedIsNeverASilentMissing) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs file handles of its own";
  Sandbox box;
  std::vector<std::string> textures;
  for (int t = 0; t < 10; ++t) textures.push_back("tex" + std::to_string(t) + ".dds");
  for (int a = 0; a < 16; ++a) {
    const fs::path area = box.Tree() / ("Area" + std::to_string(a));
    for (int t = 0; t < 10; ++t) {
      scan_scenarios::PutTexture(area / "texture" / ("TEX" + std::to_string(t) + ".DDS"));
    }
    for (int f = 0; f < 4; ++f) {
      scan_scenarios::PutLibrary(
          area / "scenery" / ("lib" + std::to_string(f) + ".bgl"),
          {scan_scenarios::Model(scan_scenarios::kGuid1, 10, "m", textures)});
    }
  }
  for (const uint64_t limit : {6u, 7u, 8u, 9u, 10u, 12u}) {
    SCOPED_TRACE("open-file limit " + std::to_string(limit));
    app_test::RunOptions options;
    options.OpenFileLimit = limit;
    options.Env.push_back({"TARNWICK_THREADS", "8"});
    const RunResult run = box.Run(options);
    ASSERT_NE(run.ExitCode, 123) << "the limit could not be set";
    const std::string report = box.ReadReports()[0];
    size_t missing = 0;
    for (size_t at = report.find(",missing\r\n"); at != std::string::npos;
         at = report.find(",missing\r\n", at + 1)) {
      ++missing;
    }
    const std::string unchecked = " texture reference";
    if (missing == 0) {
      EXPECT_EQ(run.ExitCode, 0) << run.Err;
      EXPECT_EQ(run.Err.find(" could not be checked"), std::string::npos) << run.Err;
      continue;
    }
    EXPECT_EQ(run.ExitCode, 3) << run.Err;
    const std::string said =
        "\r\n " + std::to_string(missing) + unchecked +
        (missing == 1 ? " could not be checked and is" : "s could not be checked and are") +
        " written as missing: the texture folder could not be listed \"";
    EXPECT_NE(run.Err.find(said), std::string::npos) << said << " not in\n" << run.Err;
    EXPECT_NE(run.Err.find("/texture/\" (" + std::string(std::strerror(EMFILE)) + ")"),
              std::string::npos)
        << run.Err;
  }
}

// ---- Out of memory
// -------------------------------------------------------------------------------

// A damaged file whose 2,000 model entries share one model of 9,000 textures: its load would
// take some 150 MB. Under a limit below that, the load runs out of memory: the file is passed
// over, said in the summary, and the rest of the tree is reported as ever.
TEST(HostFaultTest, LoadThatRunsOutOfMemoryPassesTheFileOver) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than the limit";
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);

  std::vector<std::string> textures;
  for (int i = 0; i < 9000; ++i) textures.push_back("texture number " + std::to_string(i) + ".dds");
  fixture::BglLayout layout;
  layout.Sections.push_back(fixture::Section(
      fixture::kTypeModel,
      {fixture::SharedModelGroup(fixture::SimpleModel(10, "shared", textures), 2000)}));
  const fs::path shared = box.Tree() / "Other" / "shared.bgl";
  ASSERT_TRUE(fixture::WriteFileBytes(shared.string(), fixture::BuildBgl(layout)));

  app_test::RunOptions options;
  options.AddressSpaceLimit = uint64_t{120} << 20;
  const RunResult run = box.Run(options);
  ASSERT_NE(run.ExitCode, 123) << "the limit could not be set";
  EXPECT_EQ(run.Signal, 0);
  ExpectSameAsReference(box, run, reference);
  EXPECT_NE(run.Err.find("   1 ran out of memory while loading: \"" + shared.string() + "\"\r\n"),
            std::string::npos)
      << run.Err;

  // bgldump likewise names the file and ends with exit code 1.
  const RunResult dump =
      app_test::RunProgram(app_test::ProgramPath(app_test::BinDir(), "bgldump"), {shared.string()},
                           box.Cwd(), box.Root() / "capture", options);
  EXPECT_EQ(dump.Signal, 0);
  EXPECT_EQ(dump.ExitCode, 1);
  EXPECT_EQ(dump.Out, "");
  EXPECT_EQ(dump.Err, "bgldump: " + shared.string() + ": out of memory while loading\r\n");
}

// Threads the host cannot start: under a limit on the address space that leaves room for a few
// threads' stacks, 64 are asked for. The scan goes on with the threads it has, says so in one
// line, and writes the reports of any count.
TEST(HostFaultTest, ThreadsTheHostCannotStartAreDoneWithout) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than the limit";
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);
  app_test::RunOptions options;
  options.Env.push_back({"TARNWICK_THREADS", "64"});
  options.AddressSpaceLimit = uint64_t{200} << 20;
  const RunResult run = box.Run(options);
  ASSERT_NE(run.ExitCode, 123) << "the limit could not be set";
  EXPECT_EQ(run.Signal, 0);
  ExpectSameAsReference(box, run, reference);
  // The summary of the reference, then the line that says how many threads ran.
  ASSERT_EQ(run.Err.rfind(reference.Run.Err, 0), 0u) << run.Err;
  const std::string said = run.Err.substr(reference.Run.Err.size());
  EXPECT_EQ(said.rfind(" Only ", 0), 0u) << said;
  EXPECT_NE(said.find(" of 64 threads could be started ("), std::string::npos) << said;
  EXPECT_NE(said.find("): the scan went on with "), std::string::npos) << said;
}

// Files whose loads and blocks are large (150 entries sharing a model of 1,300 textures with long
// names: some 25 MB of records and 15 MB of lines each). The scan's threads share one memory
// budget, and a slot keeps nothing of a large block, so under a limit on the address space that one
// thread passes, four pass too, with the bytes of one: the summary and the reports are the same at
// every count under the limit as without it.
TEST(HostFaultTest, EveryThreadCountScansLargeBlocksUnderTheLimitOfOne) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than the limit";
  Sandbox box;
  std::vector<std::string> textures;
  for (int i = 0; i < 1300; ++i) {
    textures.push_back("a texture with a long name, as real ones have, number " +
                       std::to_string(i) + ".dds");
  }
  for (int f = 0; f < 12; ++f) {
    fixture::BglLayout layout;
    layout.Sections.push_back(fixture::Section(
        fixture::kTypeModel,
        {fixture::SharedModelGroup(fixture::SimpleModel(10, "shared" + std::to_string(f), textures),
                                   150)}));
    ASSERT_TRUE(fixture::WriteFileBytes(
        (box.Tree() / ("heavy" + std::to_string(f) + ".bgl")).string(), fixture::BuildBgl(layout)));
  }
  const auto scan = [&box](unsigned threads) {
    app_test::RunOptions options;
    options.AddressSpaceLimit = uint64_t{500} << 20;
    options.Env.push_back({"TARNWICK_THREADS", std::to_string(threads)});
    const RunResult run = box.Run(options);
    return std::pair(run, box.ReadReports());
  };
  const auto [one, reports] = scan(1);
  ASSERT_NE(one.ExitCode, 123) << "the limit could not be set";
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  ASSERT_EQ(one.Out, scan_scenarios::ConsoleOfScan(12));
  const auto [four, fourReports] = scan(4);
  EXPECT_EQ(four.ExitCode, 0) << four.Err;
  EXPECT_EQ(four.Out, one.Out);
  EXPECT_EQ(four.Err, one.Err);
  EXPECT_TRUE(fourReports == reports);
}

// ---- A tree deeper than the path limit ---------------------------------------------------------

// A chain of folders "d/d/d/..." below parent, made and removed by steps relative to an open
// folder, since its full path is longer than the host accepts.
class DeepChain {
 public:
  DeepChain(const fs::path& parent, int levels, const std::vector<uint8_t>& bottomFile)
      : parent_(parent), levels_(levels) {
    int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
      const int next = mkdirat(fd, "d", 0755) == 0
                           ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)
                           : -1;
      close(fd);
      fd = next;
      if (fd >= 0) ++made_;
    }
    if (fd < 0) return;
    const int file = openat(fd, "bottom.bgl", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0) {
      complete_ = write(file, bottomFile.data(), bottomFile.size()) ==
                  static_cast<ssize_t>(bottomFile.size());
      close(file);
    }
    close(fd);
  }
  // Down to the bottom, then up again, removing one level per step.
  ~DeepChain() {
    int fd = open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int depth = 0;
    while (fd >= 0 && depth < made_) {
      const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (next < 0) break;
      close(fd);
      fd = next;
      ++depth;
    }
    if (fd < 0) return;
    unlinkat(fd, "bottom.bgl", 0);
    while (depth > 0) {
      const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = up;
      if (fd < 0) return;
      unlinkat(fd, "d", AT_REMOVEDIR);
      --depth;
    }
    close(fd);
  }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;

  bool Complete() const { return complete_ && made_ == levels_; }

 private:
  fs::path parent_;
  int levels_;
  int made_ = 0;
  bool complete_ = false;
};

TEST(HostFaultTest, TreeDeeperThanThePathLimitEndsCleanly) {
  Sandbox box;
  MakeGoodTree(box.Tree());
  const Reference reference = RunGoodTreeReference(box);

  // Each level adds "d/": the chain's bottom lies well beyond the longest path the host accepts.
  const int levels = PATH_MAX / 2 + 100;
  const DeepChain chain(
      box.Tree() / "Area", levels,
      fixture::LibraryFile({{fixture::NumberedGuid(77), 10, "deep", {"deep.dds"}, {}}}));
  ASSERT_TRUE(chain.Complete());

  const RunResult run = box.Run();
  ExpectSameAsReference(box, run, reference);
  // The walk stops at the first folder whose path the host cannot take, and says so.
  EXPECT_NE(run.Err.find("   1 folder could not be listed: \"" + (box.Tree() / "Area").string() +
                         "/d/d/d/"),
            std::string::npos)
      << run.Err.substr(0, 2000);
  EXPECT_NE(run.Err.find("/d/\" (" + std::string(std::strerror(ENAMETOOLONG)) + ")\r\n"),
            std::string::npos)
      << run.Err.substr(0, 2000);
}
#endif  // _WIN32

// ---- Changes between the walk and the read ---------------------------------------------------

// The library scan, reporting to memory, with a hook that runs when the walk has listed a file and
// before the scan reads it, and one that runs before a folder is listed.
class HookedScan : public TLibSearch {
 public:
  using TLibSearch::TLibSearch;

  std::function<void(const fs::path& file)> beforeRead;
  std::function<void(const fs::path& folder)> beforeListing;

  void FoundFile(const std::string& folder, const std::string& name) override {
    if (beforeRead) beforeRead(fs::path(folder) / name);
    TLibSearch::FoundFile(folder, name);
  }
  void SearchDir(const std::string& folder, const std::string& mask) override {
    if (beforeListing) beforeListing(fs::path(folder));
    TLibSearch::SearchDir(folder, mask);
  }
};

// The per-file report and both summaries of a scan of tree on that many threads.
std::string ScanInMemory(const fs::path& tree, std::function<void(const fs::path&)> beforeRead = {},
                         std::function<void(const fs::path&)> beforeListing = {},
                         unsigned threads = 1) {
  MemoryReports::Texts texts;
  ScanOptions options;
  options.Threads = threads;
  options.Reports = std::make_unique<MemoryReports>(texts);
  options.OnFileHandled = [] {};
  HookedScan scan(std::move(options));
  scan.beforeRead = std::move(beforeRead);
  scan.beforeListing = std::move(beforeListing);
  scan.Scan(tree.string() + platform::kPathSeparator);
  return texts[ScanReport::PerFile] + texts[ScanReport::Guids] + texts[ScanReport::Textures] +
         texts[ScanReport::Placements];
}

// A BGL file that is removed, or cut short, after the walk listed it and before the scan reads
// it, is skipped. A cut file is read as it then is, so these cuts leave no file that loads.
TEST(HostFaultTest, BglFileThatVanishesOrShrinksAfterTheWalkIsSkipped) {
  Sandbox box;
  MakeGoodTree(box.Tree());
  const std::string reference = ScanInMemory(box.Tree());
  const ReportTexts expected = GoodTreeReports(box.Tree());
  ASSERT_EQ(reference, expected[0] + expected[1] + expected[2] + expected[3]);

  const std::vector<uint8_t> library =
      fixture::LibraryFile({{fixture::NumberedGuid(5), 10, "changing", {"changing.dds"}, {}}});
  struct Change {
    const char* name;
    int64_t keep;  // bytes left; -1 removes the file
  };
  const Change changes[] = {
      {"removed.bgl", -1},
      {"emptied.bgl", 0},
      {"one byte.bgl", 1},
      {"cut header.bgl", 20},
      {"cut section table.bgl", fixture::kCompilerTableOffset + 10},
      {"cut group table.bgl", fixture::kCompilerTableOffset + fixture::kSectionEntrySize + 8},
  };
  const fs::path folder = box.Tree() / "Area" / "scenery";
  // On one thread and on several, whose workers read the file later than the walk meets it.
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    for (const Change& change : changes) {
      ASSERT_TRUE(fixture::WriteFileBytes((folder / change.name).string(), library));
    }
    int changed = 0;
    const std::string faulty = ScanInMemory(
        box.Tree(),
        [&](const fs::path& file) {
          for (const Change& change : changes) {
            if (file.filename() != change.name) continue;
            ++changed;
            if (change.keep < 0) {
              fs::remove(file);
            } else {
              fs::resize_file(file, static_cast<uintmax_t>(change.keep));
            }
          }
        },
        {}, threads);
    EXPECT_EQ(changed, static_cast<int>(std::size(changes))) << threads << " threads";
    EXPECT_EQ(faulty, reference) << threads << " threads";
  }
}

// A folder removed after its parent listed it and before the walk lists it cannot be listed: it
// and everything below it contribute nothing.
TEST(HostFaultTest, FolderThatVanishesDuringTheWalkContributesNothing) {
  Sandbox box;
  MakeGoodTree(box.Tree());
  const std::string reference = ScanInMemory(box.Tree());
  const ReportTexts expected = GoodTreeReports(box.Tree());
  ASSERT_EQ(reference, expected[0] + expected[1] + expected[2] + expected[3]);

  const fs::path doomed = box.Tree() / "Area" / "scenery" / "doomed";
  const std::vector<uint8_t> library =
      fixture::LibraryFile({{fixture::NumberedGuid(6), 10, "doomed", {"doomed.dds"}, {}}});
  fs::create_directories(doomed / "below");
  ASSERT_TRUE(fixture::WriteFileBytes((doomed / "a.bgl").string(), library));
  ASSERT_TRUE(fixture::WriteFileBytes((doomed / "below" / "b.bgl").string(), library));
  int removed = 0;
  const std::string faulty = ScanInMemory(box.Tree(), {}, [&](const fs::path& folder) {
    // Folders of the walk end in a separator: the folder's own name is that of the parent path.
    if (folder.parent_path().filename() == "doomed") {
      fs::remove_all(folder);
      ++removed;
    }
  });
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(faulty, reference);
}

}  // namespace
}  // namespace tarnwick
