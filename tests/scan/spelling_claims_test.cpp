#include "scan/spelling_claims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

// Blocks claimed by several threads in any order: once all are formed, each spelling is first in
// exactly the block that first holds it in block order, and every other claim is null. Enough
// spellings that the table grows while threads read it; the empty spelling and spellings longer
// than a block of the table's texts among them.
TEST(SpellingClaims, TheFirstBlockThatHoldsASpellingKeepsIt) {
  std::mt19937 random(7);
  std::vector<std::vector<std::string>> blocks(6000);
  for (std::vector<std::string>& block : blocks) {
    for (int i = 0, n = static_cast<int>(random() % 10); i < n; ++i) {
      std::string name = "tex" + std::to_string(random() % 12000) + ".dds";
      if (random() % 4 == 0) name[0] = 'T';  // another spelling of the same name
      if (random() % 500 == 0) name.clear();
      if (random() % 700 == 0) name.append(20000, static_cast<char>('a' + random() % 3));
      block.push_back(name);
    }
  }
  std::vector<size_t> order(blocks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);

  SpellingClaims claims;
  std::vector<std::vector<const SpellingClaims::Claim*>> taken(blocks.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < order.size();) {
        const size_t block = order[i];
        for (const std::string& name : blocks[block])
          taken[block].push_back(claims.Take(name, block));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> seen;
  for (size_t block = 0; block < blocks.size(); ++block) {
    for (size_t i = 0; i < blocks[block].size(); ++i) {
      const bool first = seen.insert(blocks[block][i]).second;
      const SpellingClaims::Claim* claim = taken[block][i];
      EXPECT_EQ(claim != nullptr && claim->FirstIn(block), first)
          << blocks[block][i] << " in block " << block;
    }
  }
  EXPECT_GT(seen.size(), 14000u);  // both spellings of many names
}

}  // namespace
}  // namespace tarnwick
