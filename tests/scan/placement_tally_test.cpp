// The placement tally behind tarnwick_p.csv.

#include "scan/placement_tally.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/textfile.h"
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

}  // namespace
}  // namespace tarnwick
