// The placement tally behind tarnwick_p.csv.

#include "scan/placement_tally.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/textfile.h"
#include "scan/block_paths.h"
#include "scan/guid_tally.h"

namespace tarnwick {
namespace {

// A GUID's bytes in memory layout, with data1 = n (so its text starts with n in hex).
std::array<uint8_t, 16> Guid(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes[0] = n;
  bytes[15] = 0xEE;
  return bytes;
}
std::string Text(uint8_t n) {
  char head[9];
  std::snprintf(head, sizeof head, "%08X", n);
  return "{" + std::string(head) + "-0000-0000-0000-0000000000EE}";
}

std::string Written(const PlacementTally& tally, const GuidTally& libraries) {
  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "memory");
  tally.WriteEntries(out, libraries);
  out.Close();
  return text;
}

// One line per GUID in the order first placed; its placements over every file; each file that
// places it once, in walk order; its count of library records; a list that needs quotes quoted
// whole.
TEST(PlacementTallyTest, OneLinePerGuidInTheOrderFirstPlaced) {
  GuidTally libraries;
  libraries.AddGuid(Guid(2), "lib.bgl");
  libraries.AddGuid(Guid(2), "lib.bgl");
  libraries.AddGuid(Guid(3), "other.bgl");
  PlacementTally tally;
  tally.Add(Guid(1), 3, "a.bgl");
  tally.Add(Guid(2), 1, "a.bgl");
  tally.Add(Guid(2), 4, "b;c.bgl");
  tally.Add(Guid(1), 2, "d.bgl");
  tally.Add(Guid(4), 0, "d.bgl");  // no placement: no entry
  EXPECT_EQ(tally.Size(), 2u);
  EXPECT_EQ(tally.Placements(), 10u);
  EXPECT_EQ(Written(tally, libraries),
            Text(1) + ",5,0,a.bgl;d.bgl\r\n" + Text(2) + ",5,2,\"a.bgl;b;c.bgl\"\r\n");
  const PlacementTally::Unheld unheld = tally.NotInLibraries(libraries);
  EXPECT_EQ(unheld.Guids, 1u);
  EXPECT_EQ(unheld.Placements, 5u);
}

// GUIDs that share all but their last byte are distinct.
TEST(PlacementTallyTest, GuidsAreComparedByAllTheirBytes) {
  PlacementTally tally;
  std::array<uint8_t, 16> a = Guid(7);
  std::array<uint8_t, 16> b = a;
  b[15] ^= 1;
  tally.Add(a, 1, "x.bgl");
  tally.Add(b, 1, "x.bgl");
  EXPECT_EQ(tally.Size(), 2u);
}

// Files' placements added by several workers to parts of their own, in any order, each file's
// GUIDs once with their counts: the report's lines and the summary's figures are those of the
// files added one at a time in walk order.
TEST(PlacementTallyTest, PartsFilledOnThreadsInAnyOrderGiveTheLinesOfTheWalk) {
  uint64_t state = 11;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  struct Placed {
    std::array<uint8_t, 16> Guid;
    uint64_t Count;
  };
  std::vector<std::vector<Placed>> files(400);
  for (auto& placed : files) {
    std::vector<uint8_t> used(256, 0);
    for (uint32_t i = 0, n = next() % 30; i < n; ++i) {
      const auto g = static_cast<uint8_t>(next() % 256);
      if (used[g]++ == 0) placed.push_back({Guid(g), 1 + next() % 9});
    }
  }
  GuidTally libraries;
  for (int g = 0; g < 256; g += 3) libraries.AddGuid(Guid(static_cast<uint8_t>(g)), "lib.bgl");
  BlockPaths paths;
  PlacementTally walk;
  for (uint32_t f = 0; f < files.size(); ++f) {
    const std::string path = "airport" + std::to_string(f) + (f % 7 == 0 ? ";x.bgl" : ".bgl");
    paths.Set(f, path);
    for (const Placed& placed : files[f]) walk.Add(placed.Guid, placed.Count, path);
  }

  PlacementTally tally(&paths);
  std::vector<std::unique_ptr<PlacementTally::Part>> parts;
  for (int p = 0; p < 3; ++p) parts.push_back(std::make_unique<PlacementTally::Part>(tally));
  std::vector<std::thread> threads;
  for (size_t p = 0; p < parts.size(); ++p) {
    threads.emplace_back([&, p] {
      for (size_t f = files.size() - 1 - p;; f -= parts.size()) {
        for (size_t i = 0; i < files[f].size(); ++i) {
          parts[p]->Add(static_cast<uint32_t>(f), static_cast<uint32_t>(i), files[f][i].Guid,
                        files[f][i].Count);
        }
        if (f < parts.size()) break;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<PlacementTally::Part*> gathered;
  for (const auto& part : parts) gathered.push_back(part.get());
  tally.Gather(gathered, 2);
  tally.CountLibraries(libraries, 2);

  ASSERT_EQ(tally.Size(), 256u);
  EXPECT_EQ(tally.Placements(), walk.Placements());
  const std::string lines = Written(walk, libraries);
  EXPECT_EQ(Written(tally, libraries), lines);
  std::string pieces;
  platform::TextFile out(std::make_unique<platform::MemorySink>(pieces), "memory");
  tally.WriteEntries(out, libraries, 4, Spin{64}, 16);
  out.Close();
  EXPECT_EQ(pieces, lines);
  EXPECT_EQ(tally.NotInLibraries(libraries).Guids, walk.NotInLibraries(libraries).Guids);
  EXPECT_EQ(tally.NotInLibraries(libraries).Placements, walk.NotInLibraries(libraries).Placements);
}

}  // namespace
}  // namespace tarnwick
