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
    EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Busy);
  }
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Held);
  EXPECT_EQ(FolderLock::Take(scratch.Path("absent")).Outcome(), FolderLock::State::Unavailable);
#ifdef _WIN32
  // A lock file that a process ended by force left blocks no one, and goes with the lock.
  scratch.File("tarnwick.lock", "");
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Held);
  EXPECT_FALSE(fs::exists(scratch.Path("tarnwick.lock")));
#endif
}

#ifndef _WIN32
// The lock of a process that is killed goes with it, and no file is left behind.
TEST(FolderLock, KilledHolderBlocksNoOne) {
  ScratchFolder scratch;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const FolderLock lock = FolderLock::Take(scratch.Folder());
    const char state = lock.Outcome() == FolderLock::State::Held ? 'h' : 'n';
    if (write(ready[1], &state, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  close(ready[0]);
  EXPECT_EQ(state, 'h');
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Busy);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(FolderLock::Take(scratch.Folder()).Outcome(), FolderLock::State::Held);
  EXPECT_TRUE(Names(scratch).empty());
}
#endif

}  // namespace
}  // namespace tarnwick::platform
