#pragma once
// Whole, valid BGL files of every section kind, built with the fixture builders; for tests that
// need realistic content (truncation loops, requested kinds, link step) and for fuzz seeds.

#include <cstdint>
#include <vector>

namespace tarnwick::fixture {

// Idents of the two airports of MultiKindFile; the name list links both.
inline constexpr uint32_t kSampleIdentA = 0x00123460;
inline constexpr uint32_t kSampleIdentB = 0x00ABCDE0;

// One section of every kind, in type-code order, each with one group:
//   Airport    two ID-3 airports (idents A and B), the first with a headed child (ID 5)
//   VOR        an ID-19 record with one ID-20 child
//   NDB        an ID-23 record
//   Markers, Boundary, Waypoint, Geopol   one 16-byte record each
//   Scenery    two records with 4-byte headers (10 and 12 bytes)
//   Namelist   a name list (declared size 0) with one name per table and two index entries,
//              region "Europe", country "Iceland", state "Capital", city "Reykjavik",
//              airport names "Keflavik" and "Reykjavik City", for idents A and B
//   Model      an FS9 model ("hangar", two textures) and an FSX model ("tree", one texture)
//   AddApt     one ID-3 airport
//   Exclusion  two 20-byte entries
// and, after the airport section, a section of the unmapped type code 0x99 with no groups,
// which the reader drops.
std::vector<uint8_t> MultiKindFile();

}  // namespace tarnwick::fixture
