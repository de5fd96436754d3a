#include "scan/texture_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/dir.h"
#include "tests/support/host_limits.h"
#include "tests/support/temp_folder.h"

namespace tarnwick {
namespace {

const std::string kSep = platform::kPathSeparator;

// A local and a global texture folder below one scratch folder.
class TextureLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.File("area" + kSep + "texture" + kSep + "local.dds");
    scratch_.File("area" + kSep + "texture" + kSep + "both.dds");
    scratch_.File("texture" + kSep + "both.dds");
    scratch_.File("texture" + kSep + "global.dds");
    scratch_.File("texture" + kSep + "t.dds");
    scratch_.Subfolder("texture" + kSep + "folder.dds");
  }
  std::string Local() const { return scratch_.Folder() + "area" + kSep + "texture" + kSep; }
  std::string Global() const { return scratch_.Folder() + "texture" + kSep; }

  // The folders of paths, held as the scan holds them: a folder stays while its path does, and is
  // taken anew (its listing read again) once the path changes.
  struct Held {
    platform::PresenceService& service;
    std::shared_ptr<const platform::PresenceFolder> local;
    std::shared_ptr<const platform::PresenceFolder> global;

    const platform::PresenceFolder& Of(std::shared_ptr<const platform::PresenceFolder>& held,
                                       const std::string& path) {
      if (!held || held->Path() != path) {
        held.reset();
        held = service.Folder(path);
      }
      return *held;
    }
  };
  TextureLookup::Answer LookIn(TextureLookup& lookup, Held& held, const std::string& texture,
                               const std::string& local, const std::string& global) {
    const platform::PresenceFolder& localFolder = held.Of(held.local, local);
    return lookup.Look(texture, localFolder, held.Of(held.global, global));
  }
  TextureLookup::Answer Look(const std::string& texture, const std::string& local,
                             const std::string& global) {
    return LookIn(lookup_, held_, texture, local, global);
  }
  bool Found(const std::string& texture) { return Look(texture, Local(), Global()).Found; }
  // The same through folder objects taken for each lookup.
  bool FoundInFolders(const std::string& texture) {
    return lookup_.Look(texture, *service_.Folder(Local()), *service_.Folder(Global())).Found;
  }

  test_support::TempFolder scratch_{"tarnwick-lookup-"};
  platform::PresenceService service_;
  Held held_{service_, nullptr, nullptr};
  TextureLookup lookup_;
};

TEST_F(TextureLookupTest, LocalFolderFirstThenTheGlobalOne) {
  struct Case {
    const char* texture;
    bool found;
  };
  const Case cases[] = {
      {"local.dds", true},
      {"global.dds", true},
      {"both.dds", true},
      {"lost.dds", false},
      {"LOCAL.DDS", true},
      {"t.dds.", true},
      {"t.dds ", true},
      {"folder.dds", false},
      {"", false},
      {".", false},
      {"..", false},
      {"../texture/t.dds", false},
      {"C:global.dds", false},
  };
  for (int round = 0; round < 2; ++round) {  // the kept answers are the same as the first ones
    for (const Case& c : cases) EXPECT_EQ(Found(c.texture), c.found) << c.texture << round;
  }
  for (const Case& c : cases) EXPECT_EQ(FoundInFolders(c.texture), c.found) << c.texture;
}

// Each spelling is first met once, whatever the folders; letter case makes another spelling.
TEST_F(TextureLookupTest, FirstMetOncePerSpelling) {
  EXPECT_TRUE(Look("local.dds", Local(), Global()).FirstMet);
  EXPECT_FALSE(Look("local.dds", Local(), Global()).FirstMet);
  EXPECT_FALSE(Look("local.dds", Global(), Global()).FirstMet);
  EXPECT_TRUE(Look("Local.dds", Local(), Global()).FirstMet);
  EXPECT_TRUE(Look("not plain/x", Local(), Global()).FirstMet);
}

// The scan changes nothing on disk: an answer is kept while its folder stays the same, and asked
// anew in another folder.
TEST_F(TextureLookupTest, AnswersKeptWhileTheFolderStays) {
  const std::string other = scratch_.Subfolder("other") + kSep;
  scratch_.File("other" + kSep + "late.dds");
  EXPECT_FALSE(Found("late.dds"));
  scratch_.File("area" + kSep + "texture" + kSep + "late.dds");
  EXPECT_FALSE(Found("late.dds"));
  EXPECT_TRUE(Look("late.dds", other, Global()).Found);
}

// Answers are kept by folder object, not by path or address: another object for the same path
// (made once the first is let go, perhaps at the same address) is asked anew.
TEST_F(TextureLookupTest, AnswersAskedAnewOfAnotherFolderObject) {
  std::shared_ptr<const platform::PresenceFolder> global = service_.Folder(Global());
  std::shared_ptr<const platform::PresenceFolder> local = service_.Folder(Local());
  EXPECT_FALSE(lookup_.Look("late.dds", *local, *global).Found);
  scratch_.File("area" + kSep + "texture" + kSep + "late.dds");
  EXPECT_FALSE(lookup_.Look("late.dds", *local, *global).Found);
  local.reset();
  local = service_.Folder(Local());
  EXPECT_TRUE(lookup_.Look("late.dds", *local, *global).Found);
  EXPECT_FALSE(lookup_.Look("late.dds", *local, *global).FirstMet);
}

// Answers kept for the area: a new local folder starts afresh, and every answer stays right.
TEST_F(TextureLookupTest, AnswersKeptForTheAreaStartAfreshInEachArea) {
  TextureLookup area(TextureLookup::Keep::ForTheArea);
  platform::PresenceService service;
  Held held{service, nullptr, nullptr};
  const std::string other = scratch_.Subfolder("other") + kSep;
  struct Step {
    const char* texture;
    bool inOther;  // else in the area
    bool found;
    bool firstMet;
  };
  const Step steps[] = {
      {"local.dds", false, true, true},  {"local.dds", false, true, false},
      {"global.dds", false, true, true}, {"local.dds", true, false, true},
      {"global.dds", true, true, true},  {"global.dds", true, true, false},
      {"local.dds", false, true, true},  {"lost.dds", false, false, true},
  };
  for (const Step& step : steps) {
    const TextureLookup::Answer answer =
        LookIn(area, held, step.texture, step.inOther ? other : Local(), Global());
    EXPECT_EQ(answer.Found, step.found) << step.texture << step.inOther;
    EXPECT_EQ(answer.FirstMet, step.firstMet) << step.texture << step.inOther;
  }
}

// With no local texture folder, the first test is made in the current folder.
TEST_F(TextureLookupTest, EmptyLocalFolderIsTheCurrentFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Path("area" + kSep + "texture"));
  EXPECT_TRUE(Look("local.dds", "", Global()).Found);
  EXPECT_FALSE(Look("lost.dds", "", Global()).Found);
  std::filesystem::current_path(previous);
}

// A missing name whose stem is beside it with another extension says so, in either folder; one
// found, one not plain and one without such a file do not.
TEST_F(TextureLookupTest, MissingNameWithTheSameStemBesideIt) {
  scratch_.File("area" + kSep + "texture" + kSep + "wall.dds");
  scratch_.File("texture" + kSep + "Roof.DDS");
  const struct {
    const char* Texture;
    bool Found;
    bool SameStem;
  } cases[] = {{"wall.bmp", false, true},
               {"roof.bmp", false, true},
               {"wall.dds", true, false},
               {"lost.bmp", false, false},
               {"sub/wall.bmp", false, false}};
  for (int round = 0; round < 2; ++round) {  // the second from the lookup's answers
    for (const auto& c : cases) {
      const TextureLookup::Answer answer = Look(c.Texture, Local(), Global());
      EXPECT_EQ(answer.Found, c.Found) << c.Texture;
      EXPECT_EQ(answer.SameStem, c.SameStem) << c.Texture;
      EXPECT_EQ(answer.UnknownIn, nullptr) << c.Texture;
    }
  }
  EXPECT_EQ(lookup_.SameStemFile("roof.bmp", *service_.Folder(Local()), *service_.Folder(Global())),
            "Roof.DDS");
}

#ifndef _WIN32
// A folder that cannot be listed for want of file handles: the answer names it and is not kept,
// so the next lookup, once handles are free, finds the file.
TEST_F(TextureLookupTest, AnswerAFolderCouldNotGiveIsAskedAgain) {
  // The folder objects are made before the handles run out, as a scan makes them as it walks:
  // only their listings meet the want.
  const platform::PresenceFolder& local = held_.Of(held_.local, Local());
  const platform::PresenceFolder& global = held_.Of(held_.global, Global());
  TextureLookup::Answer starved;
  // The folders are taken before the handles run out, as the walk takes them before any question
  // (they are listed at the first): UndefinedBehaviorSanitizer checks an object of a type it has
  // not met yet through a pipe, which a process without a handle to spare cannot open.
  held_.Of(held_.local, Local());
  held_.Of(held_.global, Global());
  {
    const test_support::OpenFilesExhausted exhausted;
    ASSERT_TRUE(exhausted.Exhausted());
    starved = lookup_.Look("local.dds", local, global);
  }
  EXPECT_FALSE(starved.Found);
  ASSERT_NE(starved.UnknownIn, nullptr);
  EXPECT_EQ(starved.UnknownIn->Path(), Local());
  const TextureLookup::Answer later = Look("local.dds", Local(), Global());
  EXPECT_TRUE(later.Found);
  EXPECT_EQ(later.UnknownIn, nullptr);
}
#endif

#ifndef _WIN32
// The current folder may be longer than the host's path limit: a lookup relative to it works.
TEST_F(TextureLookupTest, RelativeFoldersWhateverTheLengthOfTheCurrentFolder) {
  namespace fs = std::filesystem;
  const test_support::DeepCurrentFolder deep(scratch_.Root(), 5000);
  fs::create_directories("sim/Area/Texture");
  fs::create_directories("sim/texture");
  std::ofstream("sim/Area/Texture/near.dds") << "x";
  std::ofstream("sim/texture/far.dds") << "x";
  EXPECT_TRUE(Look("NEAR.DDS", "sim/Area/texture/", "sim/texture/").Found);
  EXPECT_TRUE(Look("Far.dds", "sim/Area/texture/", "sim/texture/").Found);
  EXPECT_FALSE(Look("lost.dds", "sim/Area/texture/", "sim/texture/").Found);
  fs::current_path("sim/Area/Texture");
  EXPECT_TRUE(Look("near.dds", "", "").Found);
}
#endif

}  // namespace
}  // namespace tarnwick
