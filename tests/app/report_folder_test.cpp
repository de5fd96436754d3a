// The current folder of a scan as the host makes it: its lock where it cannot be read, the mode,
// group and owner of the reports it replaces, and the files that earlier runs killed there left.
// The tarnwick binary, run as the users a shared folder has (the test runs as root, the others as
// the user nobody). POSIX hosts only.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scan/scan_reports.h"
#include "tests/app/blocked_scan.h"
#include "tests/app/program_runner.h"
#include "tests/scan/lib_scenarios.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/child_process.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using app_test::ReadBytes;
using app_test::RunResult;

// Every report a scan writes.
constexpr const auto& kReports = kScanReportNames;

// The current folder "cwd", the trees "a" and "b" (one library file each), an empty Wine prefix
// and the program, all reachable by any user.
class Box : public app_test::TempArea {
 public:
  Box() : TempFolder("tarnwick-folder-", {"cwd", "prefix", "capture"}) {
    fs::permissions(Root(), fs::perms::all);
    fs::permissions(Root() / "cwd", fs::perms::all);
    fs::permissions(Root() / "capture", fs::perms::all);
    for (const char* tree : {"a", "b"}) {
      fs::create_directories(Root() / tree / "scenery");
      EXPECT_TRUE(fixture::WriteFileBytes(
          (Root() / tree / "scenery" / (std::string(tree) + ".bgl")).string(),
          fixture::LibraryFile({{fixture::NumberedGuid(1), 10, tree, {"bark.dds"}, {}}})));
    }
    const fs::path built = app_test::ProgramPath(app_test::BinDir(), "tarnwick");
    program_ = Root() / "bin" / built.filename();
    fs::create_directories(program_.parent_path());
    fs::permissions(program_.parent_path(), fs::perms::all);
    fs::copy_file(built, program_);
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  }

  fs::path Cwd() const { return Root() / "cwd"; }
  std::string Tree(const char* name) const { return (Root() / name).string(); }
  const fs::path& Program() const { return program_; }

  // A scan of tree from the current folder, as nobody when asked.
  RunResult Scan(const char* tree, bool asNobody = false) const {
    app_test::RunOptions options;
    options.Unprivileged = asNobody;
    options.Env.push_back({"WINEPREFIX", (Root() / "prefix").string()});
    return app_test::RunProgram(program_, {Tree(tree)}, Cwd(), Root() / "capture", options);
  }

 private:
  fs::path program_;
};

// A scan of tree as nobody that blocks on its first dot, its lock taken and its reports begun,
// until it is finished.
app_test::BlockedScan HeldScan(const Box& box, const char* tree) {
  return app_test::BlockedScan(
      {box.Program(), box.Tree(tree), box.Cwd(), box.Root() / "prefix", 0, true});
}

// Two scans of different trees in a folder that can be written but not read (mode 0333): while
// the first holds the folder's lock, the second is refused before it writes a report; the first
// then writes its own reports whole.
TEST(ReportFolderTest, SecondScanInAFolderThatCannotBeReadIsRefused) {
  Box box;
  fs::permissions(box.Cwd(), fs::perms(0333));
  app_test::BlockedScan first = HeldScan(box, "a");
  ASSERT_TRUE(first.Blocks());
  const RunResult second = box.Scan("b", true);
  ASSERT_FALSE(second.NoUnprivilegedUser);
  EXPECT_EQ(second.ExitCode, 1) << second.Err;
  EXPECT_NE(second.Err.find("another scan is writing its reports in " + box.Cwd().string()),
            std::string::npos)
      << second.Err;
  EXPECT_EQ(second.Out.find(" Scanning files..."), std::string::npos);
  EXPECT_EQ(first.Finish(), 0);
  const std::string perFile = ReadBytes(box.Cwd() / "tarnwick.csv");
  EXPECT_NE(perFile.find(box.Tree("a")), std::string::npos) << perFile;
  EXPECT_EQ(perFile.find(box.Tree("b")), std::string::npos) << perFile;
  fs::permissions(box.Cwd(), fs::perms::all);
  EXPECT_FALSE(fs::exists(box.Cwd() / "tarnwick.lock"));
}

// A scan of tree from folder as the user uid of group gid, with the umask 022: its exit code, and
// its standard error in err.
int ScanAs(const Box& box, const fs::path& folder, uid_t uid, gid_t gid, const char* tree,
           std::string& err) {
  const fs::path errFile = box.Root() / "capture" / "err";
  const std::string program = box.Program().string();
  const std::string scanned = box.Tree(tree);
  const std::string prefix = (box.Root() / "prefix").string();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    const int errors = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    umask(022);
    if (dup2(null, STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0 ||
        setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0 ||
        chdir(folder.c_str()) != 0) {
      _exit(126);
    }
    setenv("WINEPREFIX", prefix.c_str(), 1);
    execl(program.c_str(), program.c_str(), scanned.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  err = ReadBytes(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

// A folder shared by a group (mode 2775, its reports 0664): the scan of one member replaces the
// reports of another and leaves them as they were to the group, so that the first member's next
// scan writes them again. Root's scan in a user's folder leaves the user's reports the user's.
TEST(ReportFolderTest, ReplacedReportsKeepTheirModeGroupAndOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "other users are taken as root (CI runs as root)";
  Box box;
  constexpr uid_t kFirst = 65533;
  constexpr uid_t kSecond = test_support::kNobody;
  constexpr gid_t kGroup = 65534;
  const fs::path shared = box.Root() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(chown(shared.c_str(), 0, kGroup), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  std::string err;
  ASSERT_EQ(ScanAs(box, shared, kFirst, kGroup, "a", err), 0) << err;
  for (const char* report : kReports) ASSERT_EQ(chmod((shared / report).c_str(), 0664), 0);
  for (const auto& [uid, tree] : {std::pair{kSecond, "b"}, std::pair{kFirst, "a"}}) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(ScanAs(box, shared, uid, kGroup, tree, err), 0) << err;
    EXPECT_NE(ReadBytes(shared / "tarnwick.csv").find(box.Tree(tree)), std::string::npos);
    for (const char* report : kReports) {
      const struct stat info = StatOf(shared / report);
      EXPECT_EQ(info.st_mode & 07777, 0664u) << report;
      EXPECT_EQ(info.st_gid, kGroup) << report;
      EXPECT_EQ(info.st_uid, uid) << report;  // the member who wrote it
    }
  }

  const fs::path home = box.Root() / "home";
  fs::create_directory(home);
  ASSERT_EQ(chown(home.c_str(), kSecond, kGroup), 0);
  ASSERT_EQ(ScanAs(box, home, kSecond, kGroup, "a", err), 0) << err;
  ASSERT_EQ(ScanAs(box, home, 0, 0, "b", err), 0) << err;
  for (const char* report : kReports) {
    const struct stat info = StatOf(home / report);
    EXPECT_EQ(info.st_uid, kSecond) << report;
    EXPECT_EQ(info.st_gid, kGroup) << report;
    EXPECT_EQ(info.st_mode & 07777, 0644u) << report;
  }
  EXPECT_EQ(ScanAs(box, home, kSecond, kGroup, "a", err), 0) << err;
}

// The temporary report of a scan killed in its walk is removed by the next scan in the folder;
// names of another pattern are left alone.
TEST(ReportFolderTest, FilesOfAKilledScanGoWithTheNextScan) {
  Box box;
  const std::vector<std::string> others = {"tarnwick.csv.old.tmp", "other.csv.123.tmp"};
  for (const std::string& name : others) app_test::WriteBytes(box.Cwd() / name, "keep");
  const auto names = [&box] {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(box.Cwd())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  app_test::BlockedScan killed = HeldScan(box, "a");
  ASSERT_TRUE(killed.Blocks());
  // Its console is out before its reports are begun: it has begun them once the per-file report's
  // temporary file is there.
  for (int waited = 0; waited < 10000 && names().size() == others.size(); ++waited) usleep(1000);
  EXPECT_EQ(killed.Interrupt(SIGKILL), SIGKILL);
  ASSERT_EQ(names().size(), others.size() + 1);  // its temporary per-file report
  const RunResult next = box.Scan("b");
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), std::begin(kReports), std::end(kReports));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
}

}  // namespace
}  // namespace tarnwick

#endif
