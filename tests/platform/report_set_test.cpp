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
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;
using ScratchFolder = test_support::TempFolder;
using test_support::ReadBytes;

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
    EXPECT_EQ(ReadBytes(a), "earlier a");
    EXPECT_EQ(ReadBytes(b), "earlier b");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.csv", "b.csv"}));
  }
};

TEST(ReportSet, ReportsTakeTheirPlaceTogether) {
  EarlierSet earlier;
  ReportSet set({earlier.a, earlier.b});
  earlier.Write(set, 0, "new a");
  earlier.Write(set, 1, "new b");
  // Written under names of their own: the earlier set is whole until the set is put in place.
  EXPECT_EQ(ReadBytes(earlier.a), "earlier a");
  EXPECT_EQ(ReadBytes(earlier.b), "earlier b");
  EXPECT_EQ(Names(earlier.folder).size(), 4u);
  set.PutInPlace();
  EXPECT_EQ(ReadBytes(earlier.a), "new a\r\n");
  EXPECT_EQ(ReadBytes(earlier.b), "new b\r\n");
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
  EXPECT_EQ(ReadBytes(earlier.a), "earlier a");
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
  EXPECT_EQ(ReadBytes(earlier.a), "earlier a");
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
  EXPECT_EQ(ReadBytes(earlier.a), "new a\r\n");
  EXPECT_EQ(ReadBytes(earlier.b), "new b\r\n");
#ifndef _WIN32
  EXPECT_EQ(ReadBytes(target), "keep me");
  EXPECT_EQ(fs::symlink_status(earlier.b).type(), fs::file_type::regular);
#endif
}

// Reports on either side of the size from which the host writes a report out, and removes the
// backup of the one it replaces, on a thread of its own: each takes its place whole, written in
// lines or gathered, and no backup or temporary file stays.
TEST(ReportSet, SmallAndLargeReportsTakeTheirPlaceAndLeaveNoOtherFile) {
  const std::string line(1000, 'x');
  const std::string large(size_t{3} << 20, 'y');
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered);
    EarlierSet earlier;
    for (int run = 0; run < 2; ++run) {  // the second replaces large reports with large ones
      ReportSet set({earlier.a, earlier.b});
      TextFile a = set.Create(0);
      if (gathered) {
        const std::string_view pieces[] = {large, "\r\n"};
        a.WriteGathered(pieces);
      } else {
        for (size_t written = 0; written < large.size(); written += line.size()) a.WriteLine(line);
      }
      a.Close();
      earlier.Write(set, 1, "new b");
      set.PutInPlace();
      EXPECT_GE(fs::file_size(earlier.a), large.size());
      EXPECT_EQ(ReadBytes(earlier.b), "new b\r\n");
      EXPECT_EQ(Names(earlier.folder), (std::vector<std::string>{"a.csv", "b.csv"}));
    }
  }
}

// A set of three over an earlier set of two: "a.csv" and "b.csv" replaced, "c.csv" new.
struct ThreeOverTwo : EarlierSet {
  std::string c = folder.Path("c.csv");
  std::vector<std::string> Names() const { return {a, b, c}; }

  // The new set, written and put in place with the hook.
  void PutNewSet(const ReportSet::StepHook& hook) const {
    ReportSet set(Names());
    Write(set, 0, "new a");
    Write(set, 1, "new b");
    Write(set, 2, "new c");
    set.PutInPlace(hook);
  }
  // Whether the folder holds the earlier set whole, and nothing else.
  bool HoldsTheEarlierSet() const {
    return ReadBytes(a) == "earlier a" && ReadBytes(b) == "earlier b" &&
           tarnwick::platform::Names(folder) == std::vector<std::string>{"a.csv", "b.csv"};
  }
  bool HoldsTheNewSet() const {
    return ReadBytes(a) == "new a\r\n" && ReadBytes(b) == "new b\r\n" &&
           ReadBytes(c) == "new c\r\n" &&
           tarnwick::platform::Names(folder) == std::vector<std::string>{"a.csv", "b.csv", "c.csv"};
  }
  // What the next run does before it writes: the lock, then what the earlier run left.
  void NextRunRecovers() const {
    const FolderLock lock = FolderLock::Take(folder.Folder());
    ASSERT_EQ(lock.Outcome(), FolderLock::State::Held);
    RecoverReportSet(Names(), lock);
  }
};

// The number of steps PutInPlace takes for ThreeOverTwo.
size_t StepsOfThreeOverTwo() {
  ThreeOverTwo set;
  size_t steps = 0;
  set.PutNewSet([&steps](size_t) { return ++steps, true; });
  EXPECT_TRUE(set.HoldsTheNewSet());
  return steps;
}

// Whichever step fails (the journal, a backup, a rename: the second rename among them), the
// earlier set is back whole and the error names a report; once the new set is in place, a backup
// that is not removed is no failure, and the next run removes it.
TEST(ReportSet, StepThatFailsPutsTheEarlierSetBack) {
  const size_t steps = StepsOfThreeOverTwo();
  ASSERT_GE(steps, 8u);
  size_t failed = 0;
  for (size_t refused = 0; refused < steps; ++refused) {
    SCOPED_TRACE(refused);
    ThreeOverTwo set;
    try {
      set.PutNewSet([refused](size_t step) { return step != refused; });
      set.NextRunRecovers();
      EXPECT_TRUE(set.HoldsTheNewSet());
    } catch (const FatalError& error) {
      ++failed;
      EXPECT_EQ(std::string(error.what()).find("cannot create " + set.folder.Folder()), 0u)
          << error.what();
      EXPECT_TRUE(set.HoldsTheEarlierSet());
    }
  }
  EXPECT_GE(failed, 6u);  // the journal's two steps, the asides and renames, its removal
}

// The host's own failure of the second rename (its temporary file gone meanwhile): the first
// report, already renamed, goes back to its earlier bytes.
TEST(ReportSet, SecondRenameThatFailsLeavesTheEarlierSet) {
  ThreeOverTwo set;
  try {
    ReportSet reports(set.Names());
    set.Write(reports, 0, "new a");
    set.Write(reports, 1, "new b");
    set.Write(reports, 2, "new c");
    fs::remove(set.b + "." + ProcessTag() + ".tmp");
    reports.PutInPlace();
    ADD_FAILURE() << "put in place";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()).find("cannot create " + set.b + ": "), 0u) << error.what();
  }
  EXPECT_TRUE(set.HoldsTheEarlierSet());
}

#ifndef _WIN32
// A run killed before any step of putting the set in place, or after it: the next run finds the
// earlier set whole, or the new one, and no file of the killed run.
TEST(ReportSet, RunKilledAtAnyStepLeavesAWholeSetAfterTheNextRun) {
  const size_t steps = StepsOfThreeOverTwo();
  bool sawEarlier = false;
  bool sawNew = false;
  for (size_t killedAt = 0; killedAt <= steps; ++killedAt) {
    SCOPED_TRACE(killedAt);
    ThreeOverTwo set;
    const int status = test_support::RunInChild([&] {
      set.PutNewSet([killedAt](size_t step) {
        if (step == killedAt) raise(SIGKILL);
        return true;
      });
    });
    EXPECT_EQ(WIFSIGNALED(status), killedAt < steps) << status;
    set.NextRunRecovers();
    sawEarlier = sawEarlier || set.HoldsTheEarlierSet();
    sawNew = sawNew || set.HoldsTheNewSet();
    EXPECT_TRUE(set.HoldsTheEarlierSet() || set.HoldsTheNewSet())
        << testing::PrintToString(tarnwick::platform::Names(set.folder));
  }
  EXPECT_TRUE(sawEarlier && sawNew);
}

// A replaced report keeps its mode, group and owner (the owner as root); a new one gets the mode
// a new file gets.
TEST(ReportSet, ReplacedReportKeepsItsModeGroupAndOwner) {
  ThreeOverTwo set;
  fs::permissions(set.a, fs::perms(0640));
  fs::permissions(set.b, fs::perms(0664));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(set.a.c_str(), test_support::kNobody, test_support::kNobody), 0);
  }
  const mode_t mask = umask(027);
  set.PutNewSet({});
  umask(mask);
  struct stat a;
  struct stat b;
  struct stat c;
  ASSERT_EQ(stat(set.a.c_str(), &a) | stat(set.b.c_str(), &b) | stat(set.c.c_str(), &c), 0);
  EXPECT_EQ(a.st_mode & 07777, 0640u);
  EXPECT_EQ(b.st_mode & 07777, 0664u);
  EXPECT_EQ(c.st_mode & 07777, 0640u);  // 0666 less the mask
  if (root) {
    EXPECT_EQ(a.st_uid, test_support::kNobody);
    EXPECT_EQ(a.st_gid, test_support::kNobody);
    EXPECT_EQ(b.st_uid, 0u);
  }
}

// A folder that takes no files: the report that cannot be created names the folder and what to
// do, its first words as ever "cannot create NAME".
TEST(ReportSet, ReportThatCannotBeCreatedInTheFolderSaysWhatToDo) {
  ScratchFolder scratch;
  fs::permissions(scratch.Root(), fs::perms(0555));
  const std::string expected =
      "cannot create a.csv in " + scratch.Root().string() +
      ": Permission denied; run tarnwick from a folder you can write to (the reports are written "
      "to the current folder)";
  test_support::WaitingChild child([&](auto say) {
    if (!test_support::BecomeAnotherUser()) say('x');
    try {
      ReportSet set({scratch.Path("a.csv"), scratch.Path("b.csv")});
      set.Create(0);
      say('c');
    } catch (const FatalError& error) {
      say(error.what() == expected ? 'm' : 'w');
    }
  });
  EXPECT_EQ(child.Heard(), 'm');
}

// Only the run that holds the lock removes what earlier runs left, and only names of its own
// pattern.
TEST(ReportSet, FilesEarlierRunsLeftGoWhenTheLockIsHeld) {
  EarlierSet earlier;
  const std::vector<std::string> left = {"a.csv.123.tmp", "a_p.csv.77.tmp", "b.csv.9.bak",
                                         "a.journal.5.tmp"};
  const std::vector<std::string> kept = {"a.csv.old.tmp",   "other.csv.123.tmp", "a.csv.12x.tmp",
                                         "a.csv.123.tmp.x", "z.csv.3.bak",       "a.csv.bak"};
  for (const std::string& name : left) earlier.folder.File(name);
  for (const std::string& name : kept) earlier.folder.File(name);
  std::vector<std::string> all = kept;
  all.insert(all.end(), left.begin(), left.end());
  all.insert(all.end(), {"a.csv", "b.csv"});
  std::sort(all.begin(), all.end());
  {
    const FolderLock held = FolderLock::Take(earlier.folder.Folder());
    const FolderLock busy = FolderLock::Take(earlier.folder.Folder());
    ASSERT_EQ(busy.Outcome(), FolderLock::State::Busy);
    RecoverReportSet({earlier.a, earlier.b}, busy);
    EXPECT_EQ(Names(earlier.folder), all);
    RecoverReportSet({earlier.a, earlier.b}, held);
  }
  std::vector<std::string> after = kept;
  after.insert(after.end(), {"a.csv", "b.csv"});
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Names(earlier.folder), after);
}
#endif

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
  EXPECT_EQ(ReadBytes(other), "keep me");
  EXPECT_EQ(ReadBytes(earlier.a), "new a\r\n");
}

// An interrupt removes the files and ends the process as the signal would have; one the process
// ignores stays ignored; a Hold makes it wait until the steps under it are done.
TEST(InterruptCleanup, InterruptRemovesTheFilesAndEndsTheProcess) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchFolder scratch;
    const std::string file = scratch.File("a.tmp");
    const int status = test_support::RunInChild([&] {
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
    const int status = test_support::RunInChild([&] {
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
    const int status = test_support::RunInChild([&] {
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
