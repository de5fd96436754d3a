#include "platform/presence.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dir.h"
#include "tests/support/host_limits.h"
#include "tests/support/presence_by_path.h"
#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

using ScratchFolder = test_support::TempFolder;
using test_support::PresenceTest;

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

// Threads that ask one folder at once, before anyone has listed it, get the answers of one thread.
TEST_F(PresenceTestTest, ThreadsAskingOneFolderAtOnceGetTheAnswersOfOne) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Road.BMP", true},    {"road.bmp", true},     {"LOWER.BMP", true},
      {"Folder.bmp", false}, {"missing.bmp", false}, {"Road.BM", false}};
  for (const char* folder : {"Area/Texture/", "area/texture/"}) {
    PresenceService service;
    const std::shared_ptr<const PresenceFolder> shared = service.Folder(scratch_.Path(Sep(folder)));
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::vector<bool>> answers(kThreads);
    std::vector<std::shared_ptr<const PresenceFolder>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        taken[t] = service.Folder(scratch_.Path(Sep(folder)));            // held: the same object
        service.Folder(scratch_.Path(Sep("Area/") + std::to_string(t)));  // let go at once
        for (int round = 0; round < 50; ++round) {
          for (const auto& [name, exists] : cases) answers[t].push_back(taken[t]->HoldsFile(name));
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(taken[t], shared);
      for (size_t i = 0; i < answers[t].size(); ++i) {
        EXPECT_EQ(answers[t][i], cases[i % cases.size()].second)
            << folder << cases[i % cases.size()].first << " thread " << t;
      }
    }
  }
}

// For a name the folder lacks, a file of the same stem and another extension: stems and
// extensions compared as Windows compares names; a folder, a longer stem or the same extension is
// none.
TEST_F(PresenceTestTest, SameStemWithAnotherExtension) {
  scratch_.File(Sep("Stems/Wall.dds"));
  scratch_.File(Sep("Stems/roof.bmp.dds"));
  scratch_.File(Sep("Stems/Door.tga"));
  scratch_.File(Sep("Stems/gate"));
  scratch_.Subfolder(Sep("Stems/Tree.dds"));
  struct Case {
    const char* name;
    const char* other;
  };
  const Case cases[] = {
      {"WALL.BMP", "Wall.dds"},
      {"wall", "Wall.dds"},  // no extension is another extension
      {"Wall.DDS", ""},      // the same extension
      {"roof.bmp", ""},      // the stem of roof.bmp.dds is roof.bmp
      {"ROOF.BMP.bmp", "roof.bmp.dds"},
      {"door.bmp", "Door.tga"},
      {"gate.bmp", ""},  // a file without an extension has no stem
      {"tree.bmp", ""},  // a folder is no file
      {"none.bmp", ""},
      {"Wa*.bmp", ""},  // no wildcard
      {"", ""},
  };
  PresenceService service;
  for (const char* folder : {"Stems/", "STEMS/"}) {
    const std::shared_ptr<const PresenceFolder> stems = service.Folder(scratch_.Path(Sep(folder)));
    for (const Case& c : cases) EXPECT_EQ(stems->SameStem(c.name), c.other) << folder << c.name;
  }
  EXPECT_EQ(service.Folder(scratch_.Path(Sep("Missing/")))->SameStem("wall.bmp"), "");
}

#ifndef _WIN32
// Of several, the first as Windows lists the folder, whatever order the disk gives; names beyond
// ASCII fold as Windows folds them.
TEST_F(PresenceTestTest, SameStemIsTheFirstInListingOrder) {
  for (const char* name : {"x.tga", "X.PNG", "x.dds", "X.jpg",
                           "\xC3\x89"
                           "cran.dds"}) {
    scratch_.File("Order/" + std::string(name));
  }
  PresenceService service;
  const std::shared_ptr<const PresenceFolder> order = service.Folder(scratch_.Path("Order/"));
  EXPECT_EQ(order->SameStem("X.BMP"), "x.dds");
  EXPECT_EQ(order->SameStem("x.dds"), "X.jpg");
  EXPECT_EQ(order->SameStem("\xC3\xA9"
                            "CRAN.bmp"),
            "\xC3\x89"
            "cran.dds");  // "éCRAN.bmp"
}

// Open file handles that run out: the listing cannot be made, and the answer is Unknown with the
// host's reason, not "absent"; nothing of it is kept, so once handles are free the folder is
// listed and answers.
TEST_F(PresenceTestTest, ListingWithoutFileHandlesIsUnknownAndMadeAgainLater) {
  PresenceService service;
  const std::shared_ptr<const PresenceFolder> texture =
      service.Folder(scratch_.Path("Area/Texture/"));
  Presence starved = Presence::Absent;
  {
    const test_support::OpenFilesExhausted exhausted;
    ASSERT_TRUE(exhausted.Exhausted());
    starved = texture->Holds("road.bmp");  // Road.BMP, only by a listing
  }
  EXPECT_EQ(starved, Presence::Unknown);
  EXPECT_EQ(texture->UnknownReason(), std::strerror(EMFILE));
  EXPECT_EQ(texture->Holds("road.bmp"), Presence::Present);
  EXPECT_EQ(texture->Holds("LOWER.bmp"), Presence::Present);
  EXPECT_EQ(texture->Holds("missing.bmp"), Presence::Absent);
}

// A folder is one object while anyone holds it, listed at its first question; once the last
// holder lets go, the next object for that path lists it anew.
TEST_F(PresenceTestTest, FolderListedOnceWhileHeldAndAnewAfter) {
  PresenceService service;
  const std::string path = scratch_.Path(Sep("Area/Texture/"));
  std::shared_ptr<const PresenceFolder> first = service.Folder(path);
  EXPECT_EQ(service.Folder(path), first);
  EXPECT_NE(service.Folder(scratch_.Path(Sep("Area/"))), first);
  EXPECT_FALSE(first->HoldsFile("new.bmp"));
  scratch_.File(Sep("Area/Texture/new.bmp"));
  EXPECT_FALSE(service.Folder(path)->HoldsFile("new.bmp"));  // the same listing

  const uint64_t serial = first->Serial();
  first.reset();
  const std::shared_ptr<const PresenceFolder> again = service.Folder(path);
  EXPECT_NE(again->Serial(), serial);
  EXPECT_TRUE(again->HoldsFile("NEW.BMP"));
  EXPECT_EQ(again->Path(), path);
}

// Names beyond ASCII fold as Windows folds them, in a folder large enough that many names share
// the index's neighbourhoods; a name that is not UTF-8 matches only itself.
TEST_F(PresenceTestTest, ManyNamesAndNamesBeyondAsciiFoldAsWindowsFoldsThem) {
  for (int i = 0; i < 3000; ++i) scratch_.File("Many/Tex" + std::to_string(i) + ".dds");
  scratch_.File(
      "Many/\xC3\x89"
      "cran.DDS");  // "Écran.DDS"
  scratch_.File(
      "Many/stra\xC3\x9F"
      "e.bmp");                       // "straße.bmp"
  scratch_.File("Many/\xFFraw.bmp");  // not UTF-8
  PresenceService service;
  const std::shared_ptr<const PresenceFolder> many = service.Folder(scratch_.Path("Many/"));
  for (int i = 0; i < 3000; i += 7) {
    EXPECT_TRUE(many->HoldsFile("TEX" + std::to_string(i) + ".DDS")) << i;
    EXPECT_FALSE(many->HoldsFile("tex" + std::to_string(i) + "0000.dds")) << i;
  }
  struct Case {
    const char* name;
    bool exists;
  };
  const Case cases[] = {
      {"\xC3\xA9"
       "cran.dds",
       true},  // "écran.dds"
      {"\xC3\x89"
       "CRAN.DDS",
       true},  // "ÉCRAN.DDS"
      {"ecran.dds", false},
      {"STRA\xC3\x9F"
       "E.BMP",
       true},                  // ß has no upper case of its own
      {"STRASSE.BMP", false},  // and no expansion
      {"\xFFraw.bmp", true},
      {"\xFFRAW.BMP", false},
  };
  for (const Case& c : cases) EXPECT_EQ(many->HoldsFile(c.name), c.exists) << c.name;
}

// Relative lookups stay relative: the length of the current folder plays no part.
TEST_F(PresenceTestTest, RelativeLookupsWorkFromACurrentFolderBeyondThePathLimit) {
  const test_support::DeepCurrentFolder deep(scratch_.Root(), 5000);
  std::filesystem::create_directory("Texture");
  std::ofstream("Texture/Road.BMP") << "x";
  PresenceTest presence;
  EXPECT_TRUE(presence.FileExists("Texture/Road.BMP"));
  EXPECT_TRUE(presence.FileExists("texture/ROAD.bmp"));
  EXPECT_FALSE(presence.FileExists("texture/lost.bmp"));
  std::filesystem::current_path("Texture");
  EXPECT_TRUE(PresenceTest().FileExists("road.bmp"));
}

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
