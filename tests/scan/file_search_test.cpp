#include "scan/file_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir.h"
#include "platform/fatal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_slot.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

const std::string kSep = platform::kPathSeparator;

using TempDir = test_support::TempFolder;

// The walk's three operations hold the first three slots, in this order; the destructor and
// FolderNotListed come after them.
TEST(FileSearchSlots, TheThreeOperationsKeepTheFirstSlots) {
  using test_support::VirtualSlot;
  EXPECT_EQ(VirtualSlot(&TFileSearchObj::FoundFile), 0);
  EXPECT_EQ(VirtualSlot(&TFileSearchObj::SearchDir), 1);
  EXPECT_EQ(VirtualSlot(&TFileSearchObj::SearchTree), 2);
  EXPECT_GT(VirtualSlot(&TFileSearchObj::FolderNotListed), 2);
}

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

// Records every folder pass and every file found, in call order, and counts the folders the walk
// meets. Past kMostMet it goes no deeper, so that a walk that would never end fails at once.
class RecordingSearch : public TFileSearchObj {
 public:
  using TFileSearchObj::TFileSearchObj;
  struct Call {
    bool IsFolder;
    std::string Folder;
    std::string Name;
  };
  static constexpr size_t kMostMet = 1000;
  std::vector<Call> Calls;
  size_t Met = 0;  // SearchTree calls: each folder the walk meets, entered or not

  // readAhead: the threads that list the folders ahead of the walk (0: none).
  explicit RecordingSearch(unsigned readAhead = 0) {
    if (readAhead > 0) ReadAhead(readAhead);
  }

  void FoundFile(const std::string& folder, const std::string& name) override {
    Calls.push_back({false, folder, name});
  }
  void SearchTree(const std::string& folder, const std::string& mask) override {
    if (++Met <= kMostMet) TFileSearchObj::SearchTree(folder, mask);
  }
  void SearchDir(const std::string& folder, const std::string& mask) override {
    Calls.push_back({true, folder, {}});
    TFileSearchObj::SearchDir(folder, mask);
  }

  std::multiset<std::string> Folders() const {
    std::multiset<std::string> folders;
    for (const Call& call : Calls) {
      if (call.IsFolder) folders.insert(call.Folder);
    }
    return folders;
  }
  std::multiset<std::string> Files() const {
    std::multiset<std::string> files;
    for (const Call& call : Calls) {
      if (!call.IsFolder) files.insert(call.Folder + call.Name);
    }
    return files;
  }
};

// The calls form a depth-first pre-order walk from root, whatever order the file system gives
// siblings in: each folder pass comes while its parent is on the current path, and a folder's
// files follow its own pass directly, before any other folder pass.
::testing::AssertionResult IsPreOrderFrom(const std::string& root,
                                          const std::vector<RecordingSearch::Call>& calls) {
  std::vector<std::string> path;  // folders on the current path
  std::string filesOf;            // the folder whose files may come next
  for (size_t i = 0; i < calls.size(); ++i) {
    const RecordingSearch::Call& call = calls[i];
    if (!call.IsFolder) {
      if (call.Folder != filesOf) {
        return ::testing::AssertionFailure() << "call " << i << ": file " << call.Name << " of "
                                             << call.Folder << " outside its folder's pass";
      }
      continue;
    }
    if (path.empty()) {
      if (i != 0 || call.Folder != root) {
        return ::testing::AssertionFailure() << "call " << i << ": walk of " << call.Folder;
      }
    } else {
      while (!path.empty() && call.Folder.rfind(path.back(), 0) != 0) path.pop_back();
      const bool childOfTop = !path.empty() && call.Folder.size() > path.back().size() &&
                              call.Folder.find(kSep, path.back().size()) == call.Folder.size() - 1;
      if (!childOfTop) {
        return ::testing::AssertionFailure()
               << "call " << i << ": " << call.Folder << " entered away from its parent";
      }
    }
    path.push_back(call.Folder);
    filesOf = call.Folder;
  }
  return ::testing::AssertionSuccess();
}

// The walk lists a folder once: its SearchDir is given the files of the listing the walk made
// before it, so a file that turns up in between is not met. A SearchDir called by itself lists
// the folder then.
TEST(FileSearchTest, SearchDirOfTheWalkPassesTheWalksListing) {
  TempDir tree;
  Touch(tree.Root() / "early.bgl");
  class LateFile : public RecordingSearch {
   public:
    void SearchDir(const std::string& folder, const std::string& mask) override {
      Touch(fs::path(folder) / "late.bgl");
      RecordingSearch::SearchDir(folder, mask);
    }
  } search;
  const std::string r = tree.Folder();
  search.SearchTree(r, "*.bgl");
  EXPECT_EQ(search.Files(), (std::multiset<std::string>{r + "early.bgl"}));
  search.Calls.clear();
  search.SearchDir(r, "*.bgl");
  EXPECT_EQ(search.Files(), (std::multiset<std::string>{r + "early.bgl", r + "late.bgl"}));
}

TEST(FileSearchTest, WalksPreOrderAndFindsMatchingFilesWithoutRegardToCase) {
  TempDir tree;
  const fs::path& root = tree.Root();
  Touch(root / "a.bgl");
  Touch(root / "B.BGL");
  Touch(root / "notes.txt");
  Touch(root / "bgl.txt");
  Touch(root / "abgl");
  Touch(root / ".dotfile.bgl");
  Touch(root / ".cache" / "inside.bgl");
  Touch(root / "one" / "c.bgl");
  Touch(root / "one" / "two" / "d.Bgl");
  Touch(root / "one" / "two" / "three" / "e.bgl");
  Touch(root / "other" / "f.bgl");
  Touch(root / "empty" / "nomatch.txt");
  Touch(root / "empty" / "below" / "g.bgl");
  fs::create_directories(root / "folder.bgl");

  RecordingSearch search;
  const std::string r = tree.Folder();
  search.SearchTree(r, "*.bgl");

  EXPECT_TRUE(IsPreOrderFrom(r, search.Calls));
  const std::multiset<std::string> folders = {r,
                                              r + "one" + kSep,
                                              r + "one" + kSep + "two" + kSep,
                                              r + "one" + kSep + "two" + kSep + "three" + kSep,
                                              r + "other" + kSep,
                                              r + "empty" + kSep,
                                              r + "empty" + kSep + "below" + kSep,
                                              r + "folder.bgl" + kSep};
  EXPECT_EQ(search.Folders(), folders);
  const std::multiset<std::string> files = {
      r + "a.bgl",
      r + "B.BGL",
      r + ".dotfile.bgl",
      r + "one" + kSep + "c.bgl",
      r + "one" + kSep + "two" + kSep + "d.Bgl",
      r + "one" + kSep + "two" + kSep + "three" + kSep + "e.bgl",
      r + "other" + kSep + "f.bgl",
      r + "empty" + kSep + "below" + kSep + "g.bgl"};
  EXPECT_EQ(search.Files(), files);
}

TEST(FileSearchTest, DeepChainIsVisitedInPathOrder) {
  TempDir tree;
  Touch(tree.Root() / "1.bgl");
  Touch(tree.Root() / "x" / "2.bgl");
  Touch(tree.Root() / "x" / "y" / "3.bgl");
  RecordingSearch search;
  search.SearchTree(tree.Folder(), "*.bgl");

  std::vector<std::string> order;
  for (const RecordingSearch::Call& call : search.Calls) {
    order.push_back(call.IsFolder ? "pass " + call.Folder : call.Name);
  }
  const std::string r = tree.Folder();
  const std::vector<std::string> expected = {"pass " + r,
                                             "1.bgl",
                                             "pass " + r + "x" + kSep,
                                             "2.bgl",
                                             "pass " + r + "x" + kSep + "y" + kSep,
                                             "3.bgl"};
  EXPECT_EQ(order, expected);
}

TEST(FileSearchTest, FolderThatCannotBeUsedYieldsNothing) {
  TempDir tree;
  Touch(tree.Root() / "file.bgl");
  const std::vector<std::string> unusable = {
      (tree.Root() / "missing").string() + kSep,
      (tree.Root() / "file.bgl").string() + kSep,  // a file taken as a folder
  };
  for (const std::string& folder : unusable) {
    RecordingSearch search;
    search.SearchTree(folder, "*.bgl");
    EXPECT_TRUE(search.Files().empty()) << folder;
    EXPECT_EQ(search.Folders(), std::multiset<std::string>{folder}) << folder;
  }
}

// A walk left by an error leaves nothing behind that would change the next walk.
class FailingSearch : public RecordingSearch {
 public:
  bool FailOnce = true;
  void FoundFile(const std::string& folder, const std::string& name) override {
    if (FailOnce && name == "deep.bgl") {
      FailOnce = false;
      throw platform::FatalError("report failed");
    }
    RecordingSearch::FoundFile(folder, name);
  }
};

TEST(FileSearchTest, WalkAfterAnAbortedWalkSeesTheWholeTree) {
  TempDir tree;
  Touch(tree.Root() / "top.bgl");
  Touch(tree.Root() / "a" / "b" / "deep.bgl");
  FailingSearch search;
  EXPECT_THROW(search.SearchTree(tree.Folder(), "*.bgl"), platform::FatalError);

  search.Calls.clear();
  search.SearchTree(tree.Folder(), "*.bgl");
  const std::string r = tree.Folder();
  EXPECT_EQ(search.Files(),
            (std::multiset<std::string>{r + "top.bgl", r + "a" + kSep + "b" + kSep + "deep.bgl"}));
}

TEST(WithTrailingSeparatorTest, AppendsTheHostSeparatorOnce) {
  EXPECT_EQ(WithTrailingSeparator(""), "");
  EXPECT_EQ(WithTrailingSeparator("sim"), "sim" + kSep);
  EXPECT_EQ(WithTrailingSeparator("sim" + kSep), "sim" + kSep);
}

#ifndef _WIN32

// A folder is entered once, where the pre-order first meets it: the loops back up the path and
// onto itself are not followed, and the sibling b is entered through the link a/tob, which the
// walk meets before b itself.
TEST(FileSearchTest, LinksAreFollowedButNoFolderIsEnteredTwice) {
  TempDir tree;
  TempDir outside;
  const fs::path& root = tree.Root();
  Touch(root / "a" / "a.bgl");
  Touch(root / "b" / "b.bgl");
  Touch(outside.Root() / "x.bgl");
  fs::create_directory_symlink(root, root / "a" / "up");          // loop back to the root
  fs::create_directory_symlink(root / "a", root / "a" / "self");  // loop onto itself
  fs::create_directory_symlink(root / "b", root / "a" / "tob");   // a sibling, not on the path
  fs::create_directory_symlink(outside.Root(), root / "ext");     // out of the tree

  RecordingSearch search;
  const std::string r = tree.Folder();
  search.SearchTree(r, "*.bgl");

  EXPECT_TRUE(IsPreOrderFrom(r, search.Calls));
  const std::string a = r + "a" + kSep;
  EXPECT_EQ(search.Folders(),
            (std::multiset<std::string>{r, a, a + "tob" + kSep, r + "ext" + kSep}));
  EXPECT_EQ(search.Files(), (std::multiset<std::string>{a + "a.bgl", a + "tob" + kSep + "b.bgl",
                                                        r + "ext" + kSep + "x.bgl"}));
  // The cost: the four folders entered, and a/self, a/up and b met and refused.
  EXPECT_EQ(search.Met, 7u);
}

// Two links from each level to the next would double the walk per level if only the current
// path were refused (2^levels passes); each folder entered once, the walk is linear. The walk
// also starts afresh on the same object.
TEST(FileSearchTest, LinksForwardIntoTheTreeDoNotMultiplyTheWalk) {
  constexpr int kLevels = 16;
  TempDir tree;
  const fs::path& root = tree.Root();
  const auto level = [&](int i) { return root / ("level" + std::to_string(i)); };
  for (int i = 0; i <= kLevels; ++i) {
    Touch(level(i) / (std::to_string(i) + ".bgl"));
    if (i == kLevels) continue;
    fs::create_directory_symlink(level(i + 1), level(i) / "first");
    fs::create_directory_symlink(level(i + 1), level(i) / "second");
  }
  RecordingSearch search;
  for (int walk = 0; walk < 2; ++walk) {
    search.Calls.clear();
    search.Met = 0;
    search.SearchTree(tree.Folder(), "*.bgl");
    // level0, then level1 as level0/first, level2 as level0/first/first, ...
    std::multiset<std::string> expected;
    std::string folder = tree.Folder() + "level0" + kSep;
    for (int i = 0; i <= kLevels; ++i) {
      expected.insert(folder + std::to_string(i) + ".bgl");
      folder += "first" + kSep;
    }
    EXPECT_EQ(search.Files(), expected);
    EXPECT_EQ(search.Folders().size(), static_cast<size_t>(kLevels + 2));  // the root as well
    // The root, its 17 levels, and the two links of each level but the last.
    EXPECT_EQ(search.Met, static_cast<size_t>(1 + (kLevels + 1) + 2 * kLevels));
  }
}

// With the folders listed ahead by other threads, a walk makes the same calls in the same order,
// meets the same folders and lists each once: a tree wide and deep, with folders the walk passes
// over (names beginning with "."), empty ones, links back up the path, forward into the tree and
// onto a sibling met later, a link that leads nowhere, and a folder that is a file's name. What
// is prepared beside each listing is asked once for each folder the walk enters, and held while
// it walks it.
TEST(FileSearchTest, ReadAheadWalksAsTheWalkDoes) {
  TempDir tree;
  const fs::path& root = tree.Root();
  for (int a = 0; a < 6; ++a) {
    const fs::path area = root / ("area " + std::to_string(a));
    for (int f = 0; f < 3; ++f) Touch(area / "scenery" / ("lib" + std::to_string(f) + ".BGL"));
    Touch(area / "scenery" / "deep" / "er" / "x.bgl");
    Touch(area / "texture" / "t.dds");
    fs::create_directories(area / "empty");
    Touch(area / ".hidden" / "h.bgl");
    fs::create_directory_symlink(root, area / "scenery" / "up");
  }
  fs::create_directory_symlink(root / "area 5" / "scenery", root / "area 1" / "ahead");
  fs::create_directory_symlink(root / "area 0", root / "area 4" / "back");
  fs::create_directory_symlink(root / "nowhere", root / "dangling");
  Touch(root / "a.bgl");

  class Preparing : public RecordingSearch {
   public:
    explicit Preparing(unsigned readAhead) : RecordingSearch(readAhead) {
      ReadAhead(readAhead, [this](const std::string& folder) -> std::shared_ptr<const void> {
        const std::lock_guard<std::mutex> held(lock);
        prepared.insert(folder);
        return std::make_shared<const std::string>(folder);
      });
    }
    std::mutex lock;
    std::multiset<std::string> prepared;
  };
  RecordingSearch alone;
  const std::string r = tree.Folder();
  alone.SearchTree(r, "*.bgl");
  ASSERT_TRUE(IsPreOrderFrom(r, alone.Calls));
  ASSERT_GT(alone.Folders().size(), 25u);
  for (const unsigned readAhead : {1u, 4u}) {
    SCOPED_TRACE(readAhead);
    Preparing ahead(readAhead);
    for (int walk = 0; walk < 2; ++walk) {
      ahead.Calls.clear();
      ahead.Met = 0;
      ahead.prepared.clear();
      ahead.SearchTree(r, "*.bgl");
      ASSERT_EQ(ahead.Calls.size(), alone.Calls.size());
      for (size_t i = 0; i < ahead.Calls.size(); ++i) {
        EXPECT_EQ(ahead.Calls[i].IsFolder, alone.Calls[i].IsFolder) << i;
        EXPECT_EQ(ahead.Calls[i].Folder + ahead.Calls[i].Name,
                  alone.Calls[i].Folder + alone.Calls[i].Name)
            << i;
      }
      EXPECT_EQ(ahead.Met, alone.Met);
      for (const std::string& folder : alone.Folders()) {
        EXPECT_EQ(ahead.prepared.count(folder), 1u) << folder;
      }
    }
  }
}

#ifdef __linux__
// The host's pseudo file systems are never entered: links to them cost nothing, and a link to the
// root of the host ends with everything but them walked.
TEST(FileSearchTest, PseudoFileSystemsAreNeverEntered) {
  TempDir tree;
  const fs::path& root = tree.Root();
  for (const char* system : {"proc", "sys", "dev"}) {
    fs::create_directory_symlink(std::string("/") + system, root / system);
  }
  fs::create_directory_symlink("/proc/self", root / "self");
  fs::create_directory_symlink("/dev/pts", root / "pts");
  for (const unsigned readAhead : {0u, 4u}) {
    SCOPED_TRACE(readAhead);
    RecordingSearch search(readAhead);
    search.SearchTree(tree.Folder(), "*.bgl");
    EXPECT_EQ(search.Folders(), std::multiset<std::string>{tree.Folder()});

    for (const char* system : {"/proc/", "/sys/", "/dev/"}) {
      RecordingSearch direct(readAhead);
      direct.SearchTree(system, "*.bgl");
      EXPECT_TRUE(direct.Calls.empty()) << system;
    }
  }
}

// A walk spared the pseudo file systems enters a tree on the RAM disk below /dev, which a walk that
// passes them over never enters.
TEST(FileSearchTest, WalkSparedThePseudoFoldersEntersATreeOnTheRamDisk) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  const TempDir scratch;  // its name, for one below /dev/shm
  const fs::path root = fs::path("/dev/shm") / scratch.Root().filename();
  Touch(root / "scenery" / "a.bgl");
  const std::string folder = root.string() + kSep;
  RecordingSearch spared(false);
  spared.SearchTree(folder, "*.bgl");
  RecordingSearch passing;
  passing.SearchTree(folder, "*.bgl");
  fs::remove_all(root);
  EXPECT_EQ(spared.Files(), std::multiset<std::string>{folder + "scenery" + kSep + "a.bgl"});
  EXPECT_TRUE(passing.Calls.empty());
}

// A tree laid out as a host's root is: its pseudo file systems linked in where the host has them,
// links that lead into them below their roots from elsewhere in the tree, and one back up to the
// top (as /proc/self/root leads to /). The walk ends, walks the whole tree and enters no pseudo
// file system: no folder pass and no file found lies in one. Bounded by the tree, whatever the host
// holds. (A tmpfs of its own below /dev or /sys, such as /dev/shm, is an ordinary folder, and so
// not linked here.)
TEST(FileSearchTest, RootLikeTreeEndsWithoutEnteringAPseudoFileSystem) {
  TempDir tree;
  const fs::path& root = tree.Root();
  Touch(root / "usr" / "share" / "a.bgl");
  Touch(root / "home" / "user" / "b.bgl");
  const std::pair<const char*, fs::path> links[] = {
      {"/proc", root / "proc"},
      {"/sys", root / "sys"},
      {"/dev", root / "dev"},
      {"/proc/self/fd", root / "home" / "fd"},
      {"/proc/sys/kernel", root / "usr" / "kernel"},
      {"/sys/kernel", root / "usr" / "share" / "kernel"},
      {"/dev/pts", root / "home" / "user" / "pts"},
      {"/dev/mqueue", root / "usr" / "mqueue"},
      // File systems mounted below them, of kinds that also serve elsewhere (tmpfs).
      {"/sys/fs/cgroup", root / "usr" / "cgroup"},
      {"/dev/shm", root / "home" / "shm"},
  };
  for (const auto& [target, link] : links) {
    if (fs::is_directory(target)) fs::create_directory_symlink(target, link);
  }
  fs::create_directory_symlink(root, root / "home" / "user" / "top");

  for (const unsigned readAhead : {0u, 4u}) {
    SCOPED_TRACE(readAhead);
    RecordingSearch search(readAhead);
    const std::string r = tree.Folder();
    search.SearchTree(r, "*");

    EXPECT_LT(search.Met, RecordingSearch::kMostMet);
    std::vector<std::string> inPseudo;  // the calls' real places
    for (const RecordingSearch::Call& call : search.Calls) {
      std::error_code error;
      const std::string real = fs::canonical(call.Folder + call.Name, error).string();
      for (const char* system : {"/proc", "/sys", "/dev"}) {
        if (real == system || real.rfind(std::string(system) + "/", 0) == 0)
          inPseudo.push_back(real);
      }
    }
    EXPECT_TRUE(inPseudo.empty()) << inPseudo.size() << " calls, the first in " << inPseudo.front();
    const std::string home = r + "home" + kSep;
    const std::string usr = r + "usr" + kSep;
    EXPECT_EQ(search.Folders(), (std::multiset<std::string>{r, home, home + "user" + kSep, usr,
                                                            usr + "share" + kSep}));
    EXPECT_EQ(search.Files(), (std::multiset<std::string>{usr + "share" + kSep + "a.bgl",
                                                          home + "user" + kSep + "b.bgl"}));
  }
}
#endif

#endif

}  // namespace
}  // namespace tarnwick
