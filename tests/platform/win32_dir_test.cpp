/*
 * Checks the Windows directory functions against real files: which entries a pattern and an
 * attribute mask let through, when two paths name one folder, and what counts as an existing
 * folder or file. Before each test the fixture fills a scratch folder with plain, hidden, system
 * and read-only entries. A helper gathers a listing into a set, so that whole listings can be
 * compared and an extra name fails as surely as a missing one. Cases that expect no enumeration
 * call Open directly, because the helper returns an empty set for null as well.
 */
#ifdef _WIN32

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/dir.h"
#include "tests/platform/win32_test_support.h"
#include "tests/support/presence_by_path.h"

namespace tarnwick::platform {
namespace {

using test_support::PresenceTest;
using win32_test::ScratchFolder;

// The set drops order and duplicates, so neither is tested through this helper.
std::set<std::string> Names(const std::string& pattern, uint32_t mask) {
  std::set<std::string> names;
  auto enumeration = DirEnumeration::Open(pattern, mask);
  if (!enumeration) return names;
  DirEntry entry;
  while (enumeration->Next(entry)) names.insert(entry.Name);
  return names;
}

class Win32DirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.File("plain.bgl");
    scratch_.File("SHOUT.BGL");
    scratch_.File("hidden.bgl", "x", FILE_ATTRIBUTE_HIDDEN);
    scratch_.File("system.bgl", "x", FILE_ATTRIBUTE_SYSTEM);
    scratch_.File("locked.bgl", "x", FILE_ATTRIBUTE_READONLY);
    scratch_.File("notes.txt");
    scratch_.File("disabled.bgl_off");  // its short name ends in ".BGL"
    scratch_.File("x.bglx");
    scratch_.Subfolder("sub");
    scratch_.Subfolder("secret", FILE_ATTRIBUTE_HIDDEN);
    scratch_.Subfolder("core", FILE_ATTRIBUTE_SYSTEM);
  }
  ScratchFolder scratch_;
};

TEST_F(Win32DirTest, FilePassTakesHiddenSystemAndReadOnlyFiles) {
  // SHOUT.BGL belongs here because the match ignores case; disabled.bgl_off and x.bglx do not,
  // because nothing may follow ".bgl".
  const std::set<std::string> expected = {"plain.bgl", "SHOUT.BGL", "hidden.bgl", "system.bgl",
                                          "locked.bgl"};
  EXPECT_EQ(Names(scratch_.Folder() + "*.bgl", 47), expected);
}

TEST_F(Win32DirTest, WildcardMatchesTheNameItselfOnly) {
  // The host would also match "disabled.bgl_off" and "x.bglx" through their short names.
  EXPECT_EQ(Names(scratch_.Folder() + "*.BGL", AttrReadOnly).count("x.bglx"), 0u);
  EXPECT_EQ(Names(scratch_.Folder() + "*.bgl_OFF", 0), std::set<std::string>{"disabled.bgl_off"});
  EXPECT_EQ(Names(scratch_.Folder() + "?.*", 0), std::set<std::string>{"x.bglx"});
}

TEST_F(Win32DirTest, FolderPassSkipsHiddenAndSystemEntries) {
  // "*.*" also takes "sub", which has no dot. Ordinary files stay listed beside the folders, while
  // hidden.bgl, system.bgl, secret and core drop out.
  const std::set<std::string> expected = {
      ".",     "..", "sub", "plain.bgl", "SHOUT.BGL", "locked.bgl", "notes.txt", "disabled.bgl_off",
      "x.bglx"};
  EXPECT_EQ(Names(scratch_.Folder() + "*.*", 16), expected);
}

TEST_F(Win32DirTest, EachFilteredBitNeedsItsOwnMaskBit) {
  struct Case {
    uint32_t mask;
    std::set<std::string> names;
  };
  // locked.bgl is listed even for mask 0, so read-only filters nothing. The last mask sets three
  // other bits, and hidden.bgl and system.bgl still stay out.
  const Case cases[] = {
      {0, {"plain.bgl", "SHOUT.BGL", "locked.bgl"}},
      {AttrHidden, {"plain.bgl", "SHOUT.BGL", "locked.bgl", "hidden.bgl"}},
      {AttrSystem, {"plain.bgl", "SHOUT.BGL", "locked.bgl", "system.bgl"}},
      {AttrReadOnly | AttrArchive | AttrVolume, {"plain.bgl", "SHOUT.BGL", "locked.bgl"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(scratch_.Folder() + "*.bgl", c.mask), c.names) << "mask " << c.mask;
  }
}

TEST_F(Win32DirTest, EntriesCarryTheirAttributes) {
  auto enumeration = DirEnumeration::Open(scratch_.Folder() + "*", 63);
  ASSERT_NE(enumeration, nullptr);
  DirEntry entry;
  int seen = 0;
  while (enumeration->Next(entry)) {
    if (entry.Name == "locked.bgl") {
      EXPECT_TRUE(entry.Attributes & AttrReadOnly);
      ++seen;
    } else if (entry.Name == "secret") {
      // Compared for equality because a mere truth test would pass with one of the two bits.
      EXPECT_EQ(entry.Attributes & (AttrHidden | AttrDirectory), AttrHidden | AttrDirectory);
      ++seen;
    } else if (entry.Name == "plain.bgl") {
      // Bits outside this group, such as archive, may be set on an ordinary file and are not
      // checked.
      EXPECT_FALSE(entry.Attributes & (AttrHidden | AttrSystem | AttrDirectory));
      ++seen;
    }
  }
  // Without the count, the test would pass if the loop never met the three names.
  EXPECT_EQ(seen, 3);
}

TEST_F(Win32DirTest, NothingToEnumerateGivesNull) {
  EXPECT_EQ(DirEnumeration::Open(scratch_.Folder() + "*.mdl", 47), nullptr);
  EXPECT_EQ(DirEnumeration::Open(scratch_.Path("gone\\*.*"), 16), nullptr);
  // Cut at the NUL, the pattern would be "*.bgl" and find files; null shows that the whole string
  // counts.
  EXPECT_EQ(DirEnumeration::Open(scratch_.Folder() + "*.bgl" + std::string(1, '\0') + "x", 47),
            nullptr);
  // Matches exist, but the mask leaves none of them.
  EXPECT_EQ(DirEnumeration::Open(scratch_.Folder() + "hidden.bgl", 0), nullptr);
}

TEST_F(Win32DirTest, FolderIdentityFollowsTheFolderNotItsSpelling) {
  const auto sub = IdentifyFolder(scratch_.Path("sub"));
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(IdentifyFolder(scratch_.Path("SUB\\")), sub);
  // The detour through "secret\\.." must resolve to the same identity as the direct path.
  EXPECT_EQ(IdentifyFolder(scratch_.Folder() + "secret\\..\\sub\\"), sub);
  const auto secret = IdentifyFolder(scratch_.Path("secret\\"));
  ASSERT_TRUE(secret.has_value());
  EXPECT_NE(secret, sub);
  EXPECT_FALSE(IdentifyFolder(scratch_.Path("gone\\")).has_value());
  EXPECT_FALSE(IdentifyFolder(scratch_.Path("plain.bgl")).has_value());
  // The part before the NUL names an existing folder, so a lookup that stopped there would wrongly
  // succeed.
  EXPECT_FALSE(IdentifyFolder(scratch_.Path("sub") + std::string(1, '\0') + "x").has_value());
}

TEST_F(Win32DirTest, FolderExistsOnlyForFolders) {
  EXPECT_TRUE(FolderExists(scratch_.Path("sub")));
  EXPECT_TRUE(FolderExists(scratch_.Path("secret\\")));
  EXPECT_FALSE(FolderExists(scratch_.Path("plain.bgl")));
  EXPECT_FALSE(FolderExists(scratch_.Path("gone")));
  EXPECT_FALSE(FolderExists(""));
  EXPECT_FALSE(FolderExists(scratch_.Path("sub") + std::string(1, '\0')));
  EXPECT_STREQ(kPathSeparator, "\\");
}

TEST_F(Win32DirTest, PresenceMeansAFileThatIsNoFolder) {
  PresenceTest presence;
  EXPECT_TRUE(presence.FileExists(scratch_.Path("plain.bgl")));
  EXPECT_TRUE(presence.FileExists(scratch_.Path("PLAIN.Bgl")));  // the host ignores case
  EXPECT_TRUE(presence.FileExists(scratch_.Path("hidden.bgl")));
  EXPECT_TRUE(presence.FileExists(scratch_.Folder() + "Sub\\..\\notes.txt"));
  EXPECT_FALSE(presence.FileExists(scratch_.Path("sub")));
  EXPECT_FALSE(presence.FileExists(scratch_.Path("gone.bmp")));
  // Several files fit this pattern, so a lookup that expanded wildcards would report one.
  EXPECT_FALSE(presence.FileExists(scratch_.Path("*.bgl")));  // no wildcard lookup
  EXPECT_FALSE(presence.FileExists(""));
  // A NUL ends no name: the path names nothing, not the file before the NUL.
  EXPECT_FALSE(presence.FileExists(scratch_.Path("plain.bgl") + std::string(1, '\0')));
}

}  // namespace
}  // namespace tarnwick::platform

#endif  // _WIN32
