#include "platform/dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

using ScratchFolder = test_support::TempFolder;

// Name -> attributes of everything the enumeration yields.
std::map<std::string, uint32_t> Entries(const std::string& pattern, uint32_t mask) {
  // Keyed by name, so the result is sorted by the map and says nothing about the order of
  // delivery.
  std::map<std::string, uint32_t> entries;
  std::unique_ptr<DirEnumeration> enumeration = DirEnumeration::Open(pattern, mask);
  // Open gives null when nothing matches, which here becomes an empty map. Tests that care about
  // the null call Open themselves.
  if (!enumeration) return entries;
  DirEntry entry;
  while (enumeration->Next(entry)) entries[entry.Name] = entry.Attributes;
  EXPECT_FALSE(enumeration->Next(entry));  // stays at the end
  return entries;
}

bool IsFolder(uint32_t attributes) {
  return (attributes & AttrDirectory) != 0;
}

class DirEnumerationTest : public ::testing::Test {
 protected:
  // Two files match *.bgl in different letter case, and folder.bgl matches it as a folder, so the
  // mask alone decides whether that one is yielded.
  void SetUp() override {
    scratch_.File("plain.bgl");
    scratch_.File("SHOUT.BGL");
    scratch_.File("other.txt");
    scratch_.File("noext");
    scratch_.Subfolder("sub");
    scratch_.Subfolder("folder.bgl");
  }
  ScratchFolder scratch_;
};

TEST_F(DirEnumerationTest, FileMaskExcludesFolders) {
  const auto entries = Entries(scratch_.Path("*.bgl"), 47);
  // plain.bgl and SHOUT.BGL; folder.bgl matches the pattern but not the mask.
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries.count("plain.bgl"));
  EXPECT_TRUE(entries.count("SHOUT.BGL"));  // the wildcard ignores letter case
  for (const auto& [name, attributes] : entries) EXPECT_FALSE(IsFolder(attributes)) << name;
}

TEST_F(DirEnumerationTest, FolderMaskYieldsFoldersAndFiles) {
  // Name -> whether it is a folder: every entry, the folder's own "." and ".." included.
  std::map<std::string, bool> kinds;
  // The pattern *.* also matches names without a dot, such as noext and sub.
  for (const auto& [name, attributes] : Entries(scratch_.Path("*.*"), 16)) {
    kinds[name] = IsFolder(attributes);
  }
  const std::map<std::string, bool> expected = {
      {".", true},      {"..", true},         {"SHOUT.BGL", false}, {"folder.bgl", true},
      {"noext", false}, {"other.txt", false}, {"plain.bgl", false}, {"sub", true},
  };
  EXPECT_EQ(kinds, expected);
  // The two files and folder.bgl; "." and ".." do not match this pattern.
  EXPECT_EQ(Entries(scratch_.Path("*.bgl"), 16).size(), 3u);
}

TEST_F(DirEnumerationTest, NothingToEnumerateGivesNull) {
  EXPECT_EQ(DirEnumeration::Open(scratch_.Path("*.mdl"), 47), nullptr);
  // The folder exists but is empty, and its own "." and ".." are folders, which mask 47 leaves
  // out.
  EXPECT_EQ(DirEnumeration::Open(scratch_.Path("sub") + kPathSeparator + "*.*", 47), nullptr);
  EXPECT_EQ(DirEnumeration::Open(scratch_.Path("missing") + kPathSeparator + "*.*", 16), nullptr);
  // A file used as a folder gives null, just like a missing folder.
  EXPECT_EQ(DirEnumeration::Open(scratch_.Path("plain.bgl") + kPathSeparator + "*", 16), nullptr);
}

// A folder's listing says why it failed, and only when it failed: a folder with nothing to match,
// or nothing at all, is listed.
TEST_F(DirEnumerationTest, ListingSaysWhyItFailed) {
  const std::string sep = kPathSeparator;
  FolderListing full;
  std::string error;
  EXPECT_TRUE(ListFolder(scratch_.Folder(), "*.bgl", full, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(full.Files.size(), 2u);
  for (const char* folder : {"sub", "folder.bgl"}) {
    FolderListing empty;
    EXPECT_TRUE(ListFolder(scratch_.Path(folder) + sep, "*.bgl", empty, error)) << folder;
    EXPECT_EQ(error, "") << folder;
    EXPECT_TRUE(empty.Files.empty()) << folder;
  }
  for (const char* name : {"missing", "plain.bgl"}) {
    FolderListing failed = full;  // what a failed listing leaves: nothing
    EXPECT_FALSE(ListFolder(scratch_.Path(name) + sep, "*.bgl", failed, error)) << name;
    EXPECT_NE(error, "") << name;
    EXPECT_TRUE(failed.Files.empty() && failed.Folders.empty()) << name;
  }
  EXPECT_TRUE(PathExists(scratch_.Path("plain.bgl")));
  EXPECT_TRUE(PathExists(scratch_.Path("sub")));
  EXPECT_FALSE(PathExists(scratch_.Path("missing")));
  EXPECT_FALSE(PathExists(""));
}

TEST_F(DirEnumerationTest, FolderIdentityAndExistence) {
  const auto withSeparator = IdentifyFolder(scratch_.Folder());
  // A second spelling of the scratch folder, by way of sub and back up. Identity must depend on
  // the folder reached, not on the text of the path.
  const auto without = IdentifyFolder(scratch_.Path("sub") + kPathSeparator + "..");
  // The results are optional and are dereferenced below, so an empty one has to stop the test
  // here.
  ASSERT_TRUE(withSeparator && without);
  EXPECT_EQ(*withSeparator, *without);
  const auto sub = IdentifyFolder(scratch_.Path("sub"));
  ASSERT_TRUE(sub);
  EXPECT_NE(*sub, *withSeparator);
  EXPECT_FALSE(IdentifyFolder(scratch_.Path("plain.bgl")));
  EXPECT_FALSE(IdentifyFolder(scratch_.Path("missing")));

  EXPECT_TRUE(FolderExists(scratch_.Path("sub")));
  EXPECT_TRUE(FolderExists(scratch_.Folder()));
  EXPECT_FALSE(FolderExists(scratch_.Path("plain.bgl")));
  EXPECT_FALSE(FolderExists(scratch_.Path("missing")));
  EXPECT_FALSE(FolderExists(""));
}

#ifndef _WIN32
TEST_F(DirEnumerationTest, LinksAreFollowedForTheFolderBit) {
  std::filesystem::create_directory_symlink(scratch_.Path("sub"), scratch_.Path("tolink"));
  // The target is never created. The link must still be yielded, as an entry without the folder
  // bit.
  std::filesystem::create_symlink(scratch_.Path("gone"), scratch_.Path("dangling"));
  std::filesystem::create_symlink(scratch_.Path("other.txt"), scratch_.Path("filelink"));
  const auto folders = Entries(scratch_.Path("*"), 16);
  ASSERT_TRUE(folders.count("tolink"));
  EXPECT_TRUE(IsFolder(folders.at("tolink")));
  ASSERT_TRUE(folders.count("dangling"));
  EXPECT_FALSE(IsFolder(folders.at("dangling")));
  // With the folder bit taken from the target, mask 47 drops the link to a folder but keeps the
  // dangling link and the link to a file.
  const auto files = Entries(scratch_.Path("*"), 47);
  EXPECT_FALSE(files.count("tolink"));
  EXPECT_TRUE(files.count("dangling"));
  EXPECT_TRUE(files.count("filelink"));
  // Identity is also that of the target, so a folder reached through a link counts as the same
  // folder.
  EXPECT_EQ(IdentifyFolder(scratch_.Path("tolink")), IdentifyFolder(scratch_.Path("sub")));
  EXPECT_TRUE(FolderExists(scratch_.Path("tolink")));
}

TEST_F(DirEnumerationTest, NothingIsHiddenOrSystem) {
  scratch_.File(".dotfile");
  // A dot file would be missing here if its leading dot made it hidden, since the mask does not
  // ask for hidden entries.
  const auto files = Entries(scratch_.Path("*"), 1 | 8 | 32);  // no hidden or system bit
  EXPECT_TRUE(files.count(".dotfile"));
  for (const auto& [name, attributes] : Entries(scratch_.Path("*"), 16)) {
    EXPECT_EQ(attributes & (AttrHidden | AttrSystem), 0u) << name;
  }
}

TEST_F(DirEnumerationTest, PatternWithoutFolderIsTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is put back before the check and before
  // the scratch folder goes away.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Folder());
  const auto entries = Entries("*.BGL", 47);
  std::filesystem::current_path(previous);
  EXPECT_EQ(entries.size(), 2u);
}
#endif

}  // namespace
}  // namespace tarnwick::platform

namespace tarnwick::platform {
namespace {

// Names come in the order NTFS delivers them, by their upper-case form, whatever order the file
// system keeps, so a scan's reports are the same on every machine and host.
TEST(DirEnumerationOrder, ByUpperCaseName) {
  test_support::TempFolder scratch;
  for (const char* name : {"b.bgl", "C.bgl", "a.bgl", "_x.bgl", "B2.bgl", "Z.BGL", "aa.bgl"}) {
    scratch.File(name);
  }
  std::vector<std::string> order;
  auto enumeration = DirEnumeration::Open(scratch.Path("*.bgl"), 47);
  ASSERT_TRUE(enumeration);
  DirEntry entry;
  while (enumeration->Next(entry)) order.push_back(entry.Name);
  // Upper-casing decides two places: "_" (0x5F) sorts after Z (0x5A), though it would precede
  // lower-case letters, and b.bgl precedes B2.bgl because "." (0x2E) is below "2" (0x32).
  const std::vector<std::string> expected = {"a.bgl", "aa.bgl", "b.bgl", "B2.bgl",
                                             "C.bgl", "Z.BGL",  "_x.bgl"};
  EXPECT_EQ(order, expected);
}

#ifndef _WIN32
// Names outside ASCII by their upper-cased UTF-16 units (\xC3\x84 is U+00C4 after "_"; € U+20AC
// after it; an emoji's surrogates, U+D83D, before the fullwidth z, U+FF5A); names that are one
// name to Windows, which only POSIX can hold side by side, by their bytes: A before a, from every
// order the file system gives them in.
TEST(DirEnumerationOrder, ByUpperCasedUtf16UnitsAndThenByBytes) {
  // The last two names tell the orders apart: by UTF-8 bytes the emoji (F0) would follow the
  // fullwidth letter (EF), but by UTF-16 units its surrogate D83D comes first.
  const std::vector<std::string> expected = {"A.bgl",
                                             "a.bgl",
                                             "b.bgl",
                                             "Z.bgl",
                                             "_.bgl",
                                             "\xC3\x84.bgl",
                                             "\xC3\xA4.bgl",
                                             "\xC3\xA9.bgl",
                                             "\xE2\x82\xAC.bgl",
                                             "\xF0\x9F\x98\x80.bgl",
                                             "\xEF\xBD\x9A.bgl"};
  for (int round = 0; round < 3; ++round) {
    test_support::TempFolder scratch;
    std::vector<std::string> made = expected;
    // Creates the 11 names starting at index 0, 4 and 8 in turn, with the last round also
    // reversed, so agreement with the order of creation cannot pass for sorting.
    std::rotate(made.begin(), made.begin() + 4 * round, made.end());
    if (round == 2) std::reverse(made.begin(), made.end());
    for (const std::string& name : made) scratch.File(name);
    std::vector<std::string> order;
    auto enumeration = DirEnumeration::Open(scratch.Path("*.bgl"), 47);
    ASSERT_TRUE(enumeration);
    DirEntry entry;
    while (enumeration->Next(entry)) order.push_back(entry.Name);
    EXPECT_EQ(order, expected);
  }
}
#endif

}  // namespace
}  // namespace tarnwick::platform
