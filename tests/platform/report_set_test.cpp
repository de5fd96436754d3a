#include "platform/report_set.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/staging.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;
using ScratchFolder = test_support::TempFolder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Root())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Two reports "a.csv" and "b.csv" of an earlier run in a scratch folder.
struct EarlierSet {
  ScratchFolder folder;
  std::string a = folder.File("a.csv", "earlier a");
  std::string b = folder.File("b.csv", "earlier b");

  void Write(ReportSet& set, size_t index, const std::string& text) const {
    TextFile file = set.Create(index);
    file.WriteLine(text);
    file.Close();
  }
  void ExpectEarlier() const {
    EXPECT_EQ(ReadFile(a), "earlier a");
    EXPECT_EQ(ReadFile(b), "earlier b");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.csv", "b.csv"}));
  }
};

TEST(ReportSet, ReportsTakeTheirPlaceTogether) {
  EarlierSet earlier;
  ReportSet set({earlier.a, earlier.b});
  earlier.Write(set, 0, "new a");
  earlier.Write(set, 1, "new b");
  // Written under names of their own: the earlier set is whole until the set is put in place.
  EXPECT_EQ(ReadFile(earlier.a), "earlier a");
  EXPECT_EQ(ReadFile(earlier.b), "earlier b");
  EXPECT_EQ(Names(earlier.folder).size(), 4u);
  set.PutInPlace();
  EXPECT_EQ(ReadFile(earlier.a), "new a\r\n");
  EXPECT_EQ(ReadFile(earlier.b), "new b\r\n");
  EXPECT_EQ(Names(earlier.folder), (std::vector<std::string>{"a.csv", "b.csv"}));
}

TEST(ReportSet, SetNotPutInPlaceLeavesTheEarlierOneAndNoFile) {
  EarlierSet earlier;
  {
    ReportSet set({earlier.a, earlier.b});
    earlier.Write(set, 0, "new a");
    TextFile open = set.Create(1);  // still open when the set goes
    open.WriteLine("half");
  }
  earlier.ExpectEarlier();
}

// A name that cannot take a report is refused before anything is written; the first such name is
// the one the error names.
TEST(ReportSet, NameThatCannotTakeAReportIsRefusedFirst) {
  EarlierSet earlier;
  fs::remove(earlier.b);
  fs::create_directory(earlier.b);
  const std::string c = earlier.folder.Path("c.csv");
  fs::create_directory(c);
  try {
    ReportSet set({earlier.a, earlier.b, c});
    ADD_FAILURE() << "accepted";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()).find("cannot create " + earlier.b + ": "), 0u)
        << error.what();
  }
  EXPECT_EQ(ReadFile(earlier.a), "earlier a");
  EXPECT_EQ(Names(earlier.folder), (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
}

// What takes a report's name while the reports are written is found before any report moves.
TEST(ReportSet, NameTakenMeanwhileIsFoundBeforeAnyReportMoves) {
  EarlierSet earlier;
  fs::remove(earlier.b);
  ReportSet set({earlier.a, earlier.b});
  earlier.Write(set, 0, "new a");
  earlier.Write(set, 1, "new b");
  fs::create_directory(earlier.b);
  EXPECT_THROW(set.PutInPlace(), FatalError);
  EXPECT_EQ(ReadFile(earlier.a), "earlier a");
}

// A temporary name that a killed process of the same number left, as a file or a link, is taken
// anew: a link is never followed.
TEST(ReportSet, TemporaryNameLeftByAnEarlierProcessIsTakenAnew) {
  EarlierSet earlier;
  const std::string temporary = earlier.a + "." + ProcessTag() + ".tmp";
  std::ofstream(temporary) << "left by a killed run";
#ifndef _WIN32
  const std::string target = earlier.folder.File("target", "keep me");
  const std::string linkTemporary = earlier.b + "." + ProcessTag() + ".tmp";
  fs::create_symlink(target, linkTemporary);
#endif
  ReportSet set({earlier.a, earlier.b});
  earlier.Write(set, 0, "new a");
  earlier.Write(set, 1, "new b");
  set.PutInPlace();
  EXPECT_EQ(ReadFile(earlier.a), "new a\r\n");
  EXPECT_EQ(ReadFile(earlier.b), "new b\r\n");
#ifndef _WIN32
  EXPECT_EQ(ReadFile(target), "keep me");
  EXPECT_EQ(fs::symlink_status(earlier.b).type(), fs::file_type::regular);
#endif
}

#ifdef _WIN32
// A report another program holds open, or one that is read-only, is refused at the start, as it
// was when reports were rewritten in place: it could not be replaced at the end.
TEST(ReportSet, ReportHeldOpenOrReadOnlyIsRefused) {
  EarlierSet earlier;
  std::string why;
  {
    const std::unique_ptr<InputFile> holder = InputFile::Open(earlier.a);
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(CanReplace(earlier.a, why));
    EXPECT_THROW(ReportSet({earlier.a, earlier.b}), FatalError);
  }
  EXPECT_TRUE(CanReplace(earlier.a, why));
  fs::permissions(earlier.b,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(CanReplace(earlier.b, why));
  fs::permissions(earlier.b, fs::perms::owner_write, fs::perm_options::add);
  earlier.ExpectEarlier();
}
#endif

#ifndef _WIN32
// A link or a FIFO is refused, never followed or opened; a hard link is replaced, its other name
// keeping its bytes.
TEST(ReportSet, LinksAndSpecialFilesAreRefusedAndHardLinksReplaced) {
  {
    EarlierSet earlier;
    fs::remove(earlier.b);
    fs::create_symlink("/dev/full", earlier.b);
    std::string why;
    EXPECT_FALSE(CanReplace(earlier.b, why));
    EXPECT_EQ(why, "it is a symbolic link");
    fs::remove(earlier.b);
    ASSERT_EQ(mkfifo(earlier.b.c_str(), 0644), 0);
    EXPECT_FALSE(CanReplace(earlier.b, why));
    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_TRUE(CanReplace(earlier.folder.Path("absent.csv"), why));
    EXPECT_TRUE(CanReplace(earlier.a, why));
  }
  EarlierSet earlier;
  const std::string other = earlier.folder.File("profile", "keep me");
  fs::remove(earlier.a);
  fs::create_hard_link(other, earlier.a);
  ReportSet set({earlier.a});
  earlier.Write(set, 0, "new a");
  set.PutInPlace();
  EXPECT_EQ(ReadFile(other), "keep me");
  EXPECT_EQ(ReadFile(earlier.a), "new a\r\n");
}

// The child of a fork: runs body, then ends with exit code 0; the status it ended with.
template <class Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// An interrupt removes the files and ends the process as the signal would have; one the process
// ignores stays ignored; a Hold makes it wait until the steps under it are done.
TEST(InterruptCleanup, InterruptRemovesTheFilesAndEndsTheProcess) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchFolder scratch;
    const std::string file = scratch.File("a.tmp");
    const int status = InChild([&] {
      const InterruptCleanup cleanup({file, scratch.Path("never made.tmp")});
      raise(signal);
      _exit(3);  // not reached
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_FALSE(fs::exists(file));
  }
  {
    ScratchFolder scratch;
    const std::string file = scratch.File("a.tmp");
    const int status = InChild([&] {
      signal(SIGINT, SIG_IGN);
      const InterruptCleanup cleanup({file});
      raise(SIGINT);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::exists(file));
  }
  {
    ScratchFolder scratch;
    const std::string file = scratch.File("a.tmp");
    const int status = InChild([&] {
      const InterruptCleanup cleanup({file});
      {
        const InterruptCleanup::Hold held;
        raise(SIGTERM);
        std::string error;
        RenameOver(file, scratch.Path("placed"), error);
      }
      _exit(3);  // not reached
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(fs::exists(scratch.Path("placed")));
    EXPECT_FALSE(fs::exists(file));
  }
}
#endif

TEST(FolderLock, OneHolderAtATime) {
  ScratchFolder scratch;
  {
    const FolderLock first = FolderLock::Take(scratch.Folder());
    EXPECT_EQ(first.Outcome(), FolderLock::State::Held);
    EXPECT_EQ(first.Text(), "");
    const FolderLock second = FolderLock::Take(scratch.Folder());
    EXPECT_EQ(second.Outcome(), FolderLock::State::Busy);
    EXPECT_EQ(second.Text(), "another scan is writing its reports in " + scratch.Folder() +
                                 "; try again when it has ended");
  }
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Held);
  // A folder that is not there cannot be locked, and says so: no run goes on without the lock.
  const FolderLock absent = FolderLock::Take(scratch.Path("absent"));
  EXPECT_EQ(absent.Outcome(), FolderLock::State::Refused);
  EXPECT_EQ(absent.Text().find("cannot lock " + scratch.Path("absent") + " for the reports: "), 0u)
      << absent.Text();
#ifdef _WIN32
  // A lock file that a process ended by force left blocks no one, and goes with the lock.
  scratch.File("tarnwick.lock", "");
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Held);
  EXPECT_FALSE(fs::exists(scratch.Path("tarnwick.lock")));
#endif
}

#ifndef _WIN32
// A child that takes the lock of folder (as another user when asked) and tells its outcome: 'h'
// held, 'b' busy, 'u' unavailable, 'r' refused; it holds the lock until it is killed.
class LockingChild : public test_support::WaitingChild {
 public:
  LockingChild(const std::string& folder, bool asAnotherUser)
      : WaitingChild([&](auto say) {
          if (asAnotherUser && !test_support::BecomeAnotherUser()) say('x');
          const FolderLock lock = FolderLock::Take(folder);
          say("hbur"[static_cast<int>(lock.Outcome())]);
          for (;;) pause();
        }) {}
};

// The lock of a process that is killed goes with it, and no file is left behind.
TEST(FolderLock, KilledHolderBlocksNoOne) {
  ScratchFolder scratch;
  LockingChild holder(scratch.Folder(), false);
  EXPECT_EQ(holder.Heard(), 'h');
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Busy);
  holder.Kill();
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Held);
  EXPECT_TRUE(Names(scratch).empty());
}

// A folder that can be written and searched but not read (mode 0333) is locked by a lock file in
// it, which keeps out runs of either way: one that locks by a file too, and one that can read the
// folder (here root, where the test runs as root). A lock file a killed run left is taken over,
// and removed by the run that took it over. A folder that takes no files either is refused with
// what to do.
TEST(FolderLock, FolderThatCannotBeReadIsLockedByALockFile) {
  ScratchFolder scratch;
  const std::string folder = scratch.Subfolder("wx");
  fs::permissions(scratch.Root(), fs::perms::all);
  fs::permissions(folder, fs::perms(0333));
  const std::string lockFile = folder + "/tarnwick.lock";
  {
    LockingChild first(folder, true);
    ASSERT_EQ(first.Heard(), 'h');
    EXPECT_TRUE(fs::exists(lockFile));
    EXPECT_EQ(LockingChild(folder, true).Heard(), 'b');
    EXPECT_EQ(FolderLock::Take(folder).Outcome(), FolderLock::State::Busy);
    first.Kill();  // its lock file stays
    EXPECT_TRUE(fs::exists(lockFile));
    {
      LockingChild next(folder, true);
      EXPECT_EQ(next.Heard(), 'h');
      EXPECT_EQ(FolderLock::Take(folder).Outcome(), FolderLock::State::Busy);
    }
  }
  {
    const FolderLock readable = FolderLock::Take(folder);  // as root: by the folder, and the file
    EXPECT_EQ(readable.Outcome(), FolderLock::State::Held);
    if (geteuid() == 0) {
      EXPECT_EQ(LockingChild(folder, true).Heard(), 'b');
    }
  }
  {
    // The lock file goes while still locked when its holder ends.
    test_support::WaitingChild ended([&](auto say) {
      test_support::BecomeAnotherUser();
      { const FolderLock lock = FolderLock::Take(folder); }
      say(fs::exists(lockFile) ? 'l' : 'n');
    });
    EXPECT_EQ(ended.Heard(), 'n');
  }
  fs::permissions(folder, fs::perms(0111));
  test_support::WaitingChild refused([&](auto say) {
    test_support::BecomeAnotherUser();
    const FolderLock lock = FolderLock::Take(folder);
    const bool told = lock.Text() == "cannot lock " + folder +
                                         " for the reports: tarnwick.lock: Permission denied; run "
                                         "tarnwick from a folder you can write to (the reports "
                                         "are written to the current folder)";
    say(lock.Outcome() == FolderLock::State::Refused && told ? 'r' : 'x');
  });
  EXPECT_EQ(refused.Heard(), 'r');
}
#endif

}  // namespace
}  // namespace tarnwick::platform
