// The texture list behind tarnwick_t.csv: one entry per name, ascending in Windows' order, in the
// spelling met first, the same whether names come alone or with the keys a worker made, and the
// same in every locale of the environment (a Turkish one parts I and i elsewhere).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "scan/texture_list.h"
#include "tests/support/env_guard.h"

namespace tarnwick {
namespace {

std::vector<std::string> Entries(const TextureList& list) {
  std::vector<std::string> entries;
  list.ForEach([&entries](std::string_view name) { entries.emplace_back(name); });
  return entries;
}

TEST(TextureListTest, OneEntryPerNameAscendingInTheFirstSpelling) {
  const struct {
    const char* Name;
    std::vector<std::string> Adds;
    std::vector<std::string> Expected;
  } cases[] = {
      {"ascending without regard to case",
       {"zebra.dds", "Apple.dds", "mango.DDS", "banana.dds"},
       {"Apple.dds", "banana.dds", "mango.DDS", "zebra.dds"}},
      {"the first spelling stays", {"Bark.dds", "BARK.DDS", "bark.dds"}, {"Bark.dds"}},
      {"the first spelling stays outside ASCII",
       {"\xE9t\xE9.dds", "\xC9T\xC9.DDS"},
       {"\xE9t\xE9.dds"}},
      {"the first spelling stays outside ASCII, upper case first",
       {"\xC9T\xC9.DDS", "\xE9t\xE9.dds", "\xC9t\xE9.dds"},
       {"\xC9T\xC9.DDS"}},
      {"the same spelling again", {"a.dds", "a.dds"}, {"a.dds"}},
      {"a spelling seen after another of its name",
       {"leaf.dds", "LEAF.dds", "leaf.dds", "LEAF.dds"},
       {"leaf.dds"}},
      {"the empty name comes first", {"x.dds", "", ""}, {"", "x.dds"}},
      {"a shorter name before a longer one it begins",
       {"bark2.dds", "bark.dds", "bark"},
       {"bark", "bark.dds", "bark2.dds"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TextureList list;
    for (const std::string& name : c.Adds) list.Add(name);
    EXPECT_EQ(Entries(list), c.Expected);
    EXPECT_EQ(list.Size(), c.Expected.size());
    list.Clear();
    EXPECT_EQ(list.Size(), 0u);
    list.Add("again");
    EXPECT_EQ(Entries(list), std::vector<std::string>{"again"});
  }
}

// Windows' order (CompareStringA, NORM_IGNORECASE): symbols before digits before letters, a space
// before "_", digits one by one, "-" left out at the first level, accents after the plain letter.
TEST(TextureListTest, OrderAndSamenessAsWindowsCompares) {
  TextureList list;
  for (const char* name :
       {"b.dds", "B.DDS", "a b.dds", "a_b.dds", "a-b.dds", "A1.dds", "a10.dds", "a2.dds",
        "\xE9t\xE9.dds", "\xC9T\xC9.DDS", "ete.dds", "z.dds", "Z.dds", "~.dds", "", "."}) {
    list.Add(name);
  }
  EXPECT_EQ(Entries(list), (std::vector<std::string>{
                               "", ".", "~.dds", "a b.dds", "a_b.dds", "A1.dds", "a10.dds",
                               "a2.dds", "a-b.dds", "b.dds", "ete.dds", "\xE9t\xE9.dds", "z.dds"}));
}

#ifndef _WIN32

TEST(TextureListCaseTest, NamesDifferingOnlyInCaseAreOneEntryInEveryLocale) {
  for (const char* locale : {"C", "tr_TR.UTF-8"}) {
    SCOPED_TRACE(locale);
    const test_support::EnvGuard all("LC_ALL", locale);
    TextureList list;
    for (const char* name : {"file.dds", "FILE.dds", "File.dds", "road.dds", "ROAD.DDS"}) {
      list.Add(name);
    }
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"file.dds", "road.dds"}));
  }
}

// Names added with the keys a worker makes give the list that the names alone give: the same
// entries, each in the spelling met first, in the same order.
TEST(TextureListCaseTest, NamesWithTheirKeysMakeTheSameList) {
  const std::vector<std::string> names = {
      "file.dds", "FILE.dds", "road.dds", "Straße.dds", "STRASSE.dds", "a-b.dds", "ab.dds",
      "A-B.DDS",  "road.dds", "",         "x_1.bmp",    "X.1.bmp",     "File.dds"};
  TextureList byName;
  TextureList byKey;
  const platform::TextComparer comparer;
  for (const std::string& name : names) {
    byName.Add(name);
    byKey.AddWithKey(name, comparer.SortKey(name));
  }
  EXPECT_EQ(Entries(byKey), Entries(byName));
}

// A scan's workers add the spellings their blocks may first hold, each with its place in the walk,
// from several threads and in any order: the list is the one the spellings give in walk order,
// each name in the spelling of the lowest place, however they came. Names recur in other letter
// case (one key, several spellings) within blocks and across them.
TEST(TextureListCaseTest, SpellingsAddedAtTheirPlacesInAnyOrderMakeTheListOfTheWalk) {
  struct Line {
    std::string Name;
    WalkPlace Place;
  };
  std::vector<Line> walk;
  uint64_t state = 99;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (uint32_t block = 0; block < 600; ++block) {
    for (uint32_t line = 0, lines = next() % 12; line < lines; ++line) {
      std::string name = "tex" + std::to_string(next() % 900) + ".dds";
      if (next() % 3 == 0) name[0] = 'T';
      if (next() % 5 == 0) name = "TEX" + name.substr(3);
      walk.push_back({name, {block, line}});
    }
  }
  TextureList inOrder;
  for (const Line& line : walk) inOrder.Add(line.Name);

  std::vector<size_t> shuffled(walk.size());
  for (size_t i = 0; i < shuffled.size(); ++i) shuffled[i] = i;
  for (size_t i = shuffled.size(); i > 1; --i) std::swap(shuffled[i - 1], shuffled[next() % i]);
  TextureList byPlace;
  std::atomic<size_t> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      const platform::TextComparer comparer;
      for (size_t i; (i = taken++) < shuffled.size();) {
        const Line& line = walk[shuffled[i]];
        byPlace.AddAt(line.Name, comparer.SortKey(line.Name), line.Place);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_GT(inOrder.Size(), 850u);
  EXPECT_EQ(Entries(byPlace), Entries(inOrder));
  byPlace.Order();
  EXPECT_EQ(Entries(byPlace), Entries(inOrder));
}

#endif

}  // namespace
}  // namespace tarnwick
