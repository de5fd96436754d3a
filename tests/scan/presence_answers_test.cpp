// The presence answers of the texture lookup, by texture spelling.

#include "scan/presence_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

TEST(PresenceAnswersTest, OneStatePerSpellingThroughGrowthAndNeighbourhoods) {
  PresenceAnswers table;
  std::vector<std::string> spellings;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "tex" + std::to_string(i) + ".dds";
    if (i % 7 == 0) name += std::string(60, 'x');    // longer than a record holds inline
    if (i % 11 == 0) name = "TEX" + name.substr(3);  // letter case makes another spelling
    spellings.push_back(name);
  }
  spellings.push_back("");
  for (size_t round = 0; round < 3; ++round) {
    for (size_t i = 0; i < spellings.size(); ++i) {
      bool added = false;
      PresenceAnswer& state = table.Find(spellings[i], added);
      EXPECT_EQ(added, round == 0) << spellings[i];
      if (added) state.LocalEpoch = static_cast<uint32_t>(i + 1);
      EXPECT_EQ(state.LocalEpoch, i + 1) << spellings[i];
      if (i % 500 == 0) table.ClearRecentSpellings();
    }
    if (round == 1) table.ClearRecentSpellings();
  }
  EXPECT_EQ(table.Size(), spellings.size());

  bool added = false;
  EXPECT_EQ(table.Find("tex1.DDS", added).LocalEpoch, 0u);  // only the exact spelling matches
  EXPECT_TRUE(added);
  table.Forget();  // keeps the memory
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Find(spellings[1], added).LocalEpoch, 0u);
  EXPECT_TRUE(added);
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  table.Find("tex1.dds", added);
  EXPECT_TRUE(added);
}

}  // namespace
}  // namespace tarnwick
