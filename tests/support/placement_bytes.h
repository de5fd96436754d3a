#pragma once
// Fixture builder for placed library objects: Scenery records of ID 0x0B (a 4-byte header, then
// the position, the angles, two GUIDs and the scale), groups of them, and an airport file that
// places objects around its airport.
//
//   BglLayout layout = AirportWithPlacements({NumberedGuid(1), NumberedGuid(2)});
//   layout.Sections.push_back(Section(kTypeModel, {ModelGroup({...})}));  // a library that places
//
// As everywhere in the builder, the layout is written field by field from the builder's own
// figures, apart from the reader's.

#include <cstdint>
#include <vector>

#include "tests/support/bgl_builder.h"
#include "tests/support/record_bytes.h"

namespace tarnwick::fixture {

inline constexpr uint16_t kPlacementId = 0x0B;
// Every real placement record has this size; the object's GUID ends at byte 60.
inline constexpr uint16_t kPlacementSize = 64;

// Degrees (north and east positive) packed as an airport's position: latitude 0 at 90 N and 2^29
// at 90 S, longitude 0 at 180 W and 3 * 2^28 at 180 E, rounded to the nearest unit.
uint32_t PackLatitude(double degrees);
uint32_t PackLongitude(double degrees);
// Degrees as a 16-bit angle in units of 360/65536 degrees, rounded to the nearest unit.
uint16_t PackAngle(double degrees);

struct PlacementFields {
  uint32_t Longitude = 0;  // packed, record offset 4
  uint32_t Latitude = 0;   // packed, offset 8
  int32_t Altitude = 0;    // millimetres, offset 12
  uint16_t Flags = 0;      // offset 16
  uint16_t Pitch = 0;      // 18, 20 and 22: units of 360/65536 degrees
  uint16_t Bank = 0;
  uint16_t Heading = 0;
  uint16_t ImageComplexity = 0;  // offset 24
  uint16_t Unused = 0;           // offset 26
  Guid Instance{};               // offset 28
  Guid Object{};                 // offset 44
  float Scale = 1.0f;            // offset 60
};

// The record, ID 0x0B, 64 bytes.
std::vector<uint8_t> PlacementRecord(const PlacementFields& fields);
// The same cut to its first length bytes (at least 4), its header declaring length: a record of
// 60 to 63 bytes ends inside the scale.
std::vector<uint8_t> PlacementRecord(const PlacementFields& fields, uint16_t length);

// A Scenery group of those placements, back to back.
GroupLayout PlacementGroup(const std::vector<PlacementFields>& placements);

// Where an airport lies: degrees, and millimetres above sea level.
struct Site {
  double Latitude = 0;
  double Longitude = 0;
  int32_t Altitude = 0;
};
// The bundled sample's harbour, 54.5 N 3.25 W, 12.345 m.
inline constexpr Site kHarbour{54.5, -3.25, 12345};

// One placement of each object around site, as an airport's are: object i lies 150 + 90 i metres
// from the site's point (i mod 40 in the distance, so no file spreads past 4 km) on a bearing of
// 37 i degrees, at the site's altitude, heading 30 i degrees, scale 1, instance GUID numbered
// 0x100 + i.
std::vector<PlacementFields> PlacementsAround(const Site& site, const std::vector<Guid>& objects);

// An airport file: the airport "TNHB" at site with a runway, its names (Tarnhaven Harbour), and a
// Scenery section of one group placing objects around it (PlacementsAround), after the airport
// section.
BglLayout AirportWithPlacements(const std::vector<Guid>& objects, const Site& site = kHarbour);

}  // namespace tarnwick::fixture
