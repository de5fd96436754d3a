#include "platform/presence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dir.h"
#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

using ScratchFolder = test_support::TempFolder;

std::string Sep(const std::string& path) {
  std::string host = path;
  for (char& c : host) {
    if (c == '/') c = kPathSeparator[0];
  }
  return host;
}

class PresenceTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.File(Sep("Area/Texture/Road.BMP"));
    scratch_.File(Sep("Area/Texture/lower.bmp"));
    scratch_.Subfolder(Sep("Area/Texture/Folder.bmp"));
    scratch_.File(Sep("Deep/Level/Inner/File.Txt"));
    scratch_.File(Sep("Letters/ABCDEFGHIJKLMNOPQRSTUVWXYZ.DDS"));
  }
  bool Exists(const std::string& relative) {
    return presence_.FileExists(scratch_.Path(Sep(relative)));
  }

  ScratchFolder scratch_;
  PresenceTest presence_;
};

TEST_F(PresenceTestTest, FindsFilesWhateverTheirLetterCase) {
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"Area/Texture/Road.BMP", true},  // exact
      {"Area/Texture/road.bmp", true},
      {"Area/Texture/ROAD.BMP", true},
      {"Area/texture/road.bmp", true},  // the folder differs too
      {"AREA/TEXTURE/Road.BMP", true},
      {"area/texture/LOWER.BMP", true},
      {"deep/LEVEL/inner/file.txt", true},
      {"letters/abcdefghijklmnopqrstuvwxyz.dds", true},  // every letter folds
      {"Area/Texture/Folder.bmp", false},                // a folder is not a file
      {"Area/texture/folder.BMP", false},
      {"Area/Texture", false},
      {"Area/Texture/Road.BM", false},
      {"Area/Texture/Road.BMPX", false},
      {"Area/Texture/missing.bmp", false},
      {"Area/Missing/Road.BMP", false},
      {"Area/Texture/Road.BMP/x", false},  // a file is no folder
      {"Area/Texture/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Exists(c.path), c.exists) << c.path;
  // The same answers again, now from the kept listings.
  for (const Case& c : cases) EXPECT_EQ(Exists(c.path), c.exists) << c.path << " (again)";
  EXPECT_FALSE(presence_.FileExists(""));
}

TEST_F(PresenceTestTest, RelativePathsStartAtTheCurrentFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Path("Area"));
  const bool exact = presence_.FileExists(Sep("Texture/Road.BMP"));
  const bool folded = presence_.FileExists(Sep("texture/road.bmp"));
  const bool bare = presence_.FileExists("road.bmp");
  // An object reads the current folder once (the scan never changes it): a new one for the new
  // folder.
  std::filesystem::current_path(scratch_.Path(Sep("Area/Texture")));
  const bool bareHere = PresenceTest().FileExists("road.bmp");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(exact);
  EXPECT_TRUE(folded);
  EXPECT_FALSE(bare);
  EXPECT_TRUE(bareHere);
}

#ifndef _WIN32
TEST_F(PresenceTestTest, ListingsAreKeptForTheLifeOfTheObject) {
  // Each folder is listed once; later answers come from that listing, not from the disk.
  ASSERT_FALSE(Exists("Area/Texture/new.bmp"));
  ASSERT_TRUE(Exists("area/texture/road.bmp"));
  scratch_.File(Sep("Area/Texture/new.bmp"));
  std::filesystem::remove(scratch_.Path(Sep("Area/Texture/Road.BMP")));
  EXPECT_FALSE(Exists("Area/Texture/new.bmp"));
  EXPECT_TRUE(Exists("Area/Texture/Road.BMP"));

  PresenceTest fresh;  // a new object lists anew
  EXPECT_TRUE(fresh.FileExists(scratch_.Path(Sep("Area/Texture/new.bmp"))));
  EXPECT_FALSE(fresh.FileExists(scratch_.Path(Sep("area/texture/road.bmp"))));
}

TEST_F(PresenceTestTest, NamesThatDifferOnlyInCaseAreAllTried) {
  scratch_.Subfolder("Pair/twin.bmp");
  scratch_.File("Pair/TWIN.BMP");
  scratch_.File("Both/Texture/only-upper.bmp");
  scratch_.File("Both/texture/only-lower.bmp");
  EXPECT_TRUE(Exists("pair/Twin.bmp"));   // the file, not the folder of the same folded name
  EXPECT_FALSE(Exists("Pair/twin.bmp"));  // a name that exists as written is what it is
  EXPECT_TRUE(Exists("BOTH/TEXTURE/ONLY-UPPER.BMP"));
  EXPECT_TRUE(Exists("BOTH/TEXTURE/ONLY-LOWER.BMP"));
}

TEST_F(PresenceTestTest, OddPathsResolveOrCountAsAbsent) {
  EXPECT_TRUE(Exists("Area//texture/road.bmp"));
  EXPECT_TRUE(Exists("Area/./Texture/../texture/road.bmp"));
  EXPECT_FALSE(Exists("Area/" + std::string(20000, '/') + "texture/road.bmp"));  // too long
  EXPECT_FALSE(Exists(std::string(300, 'n') + "/road.bmp"));
  // A NUL ends no name: the path names nothing, not the file before the NUL.
  EXPECT_FALSE(presence_.FileExists(scratch_.Path("Area/Texture/Road.BMP") + std::string(1, '\0')));
}
#endif

}  // namespace
}  // namespace tarnwick::platform
