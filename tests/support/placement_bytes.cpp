/*
 * Builds placement test data in layers: angles become packed integers, fields become a record,
 * records join into a group, and an airport file layout takes in that group. Positions are worked
 * out on a flat-earth approximation around the site, from the object's index alone. No state is
 * kept between calls.
 */
#include "tests/support/placement_bytes.h"

#include <cmath>
#include <numbers>

#include "tests/support/byte_writer.h"

namespace tarnwick::fixture {

namespace {
// Metres per degree of latitude, near enough for fixtures.
constexpr double kMetresPerDegree = 111320.0;

void WriteGuid(ByteWriter& out, const Guid& guid) {
  for (uint8_t b : guid) out.U8(b);
}
}  // namespace

// Counts down from the north pole: 54.5 gives 35.5 / 180 * 2^29, or 105882874. Nothing is clamped,
// so degrees must lie within -90 to 90.
uint32_t PackLatitude(double degrees) {
  return static_cast<uint32_t>(std::llround((90.0 - degrees) / 180.0 * 536870912.0));
}

uint32_t PackLongitude(double degrees) {
  return static_cast<uint32_t>(std::llround((degrees + 180.0) / 360.0 * 805306368.0));
}

// The mask wraps whole turns and negative angles: 390 degrees rounds to 70997 and keeps 5461, the
// same as 30, and -90 becomes 49152.
uint16_t PackAngle(double degrees) {
  return static_cast<uint16_t>(std::llround(degrees / 360.0 * 65536.0) & 0xFFFF);
}

std::vector<uint8_t> PlacementRecord(const PlacementFields& fields) {
  return PlacementRecord(fields, kPlacementSize);
}

std::vector<uint8_t> PlacementRecord(const PlacementFields& fields, uint16_t length) {
  ByteWriter out;
  out.U16(kPlacementId).U16(length);
  out.U32(fields.Longitude).U32(fields.Latitude).I32(fields.Altitude);
  out.U16(fields.Flags).U16(fields.Pitch).U16(fields.Bank).U16(fields.Heading);
  out.U16(fields.ImageComplexity).U16(fields.Unused);
  WriteGuid(out, fields.Instance);
  WriteGuid(out, fields.Object);
  out.F32(fields.Scale);
  std::vector<uint8_t> bytes = out.Take();
  // All 64 bytes are written before the cut, so a length may end inside any field; one above 64
  // adds zeros.
  bytes.resize(length, 0);
  return bytes;
}

GroupLayout PlacementGroup(const std::vector<PlacementFields>& placements) {
  std::vector<std::vector<uint8_t>> records;
  for (const PlacementFields& placement : placements) records.push_back(PlacementRecord(placement));
  return RecordGroup(records);
}

std::vector<PlacementFields> PlacementsAround(const Site& site, const std::vector<Guid>& objects) {
  std::vector<PlacementFields> placements;
  // A degree of longitude shrinks with latitude, to about 64644 m at 54.5 N, and nears zero at the
  // poles, where this must not be used.
  const double metresPerLongitude =
      kMetresPerDegree * std::cos(site.Latitude * std::numbers::pi / 180.0);
  for (uint32_t i = 0; i < objects.size(); ++i) {
    const double distance = 150.0 + 90.0 * (i % 40);
    // Clockwise from north: object 1, 240 m out at 37 degrees, moves about 192 m north and 144 m
    // east. Distances repeat after 40 objects, but the bearing has then shifted by 40 degrees.
    const double bearing = 37.0 * i * std::numbers::pi / 180.0;
    PlacementFields placement;
    placement.Latitude =
        PackLatitude(site.Latitude + distance * std::cos(bearing) / kMetresPerDegree);
    placement.Longitude =
        PackLongitude(site.Longitude + distance * std::sin(bearing) / metresPerLongitude);
    placement.Altitude = site.Altitude;
    placement.Heading = PackAngle(30.0 * i);
    placement.ImageComplexity = 2;
    placement.Instance = NumberedGuid(0x100 + i);
    placement.Object = objects[i];
    placements.push_back(placement);
  }
  return placements;
}

BglLayout AirportWithPlacements(const std::vector<Guid>& objects, const Site& site) {
  // The airport record and the name index entry must carry the same ident, which ties the names to
  // the airport.
  const uint32_t ident = PackedIdent("TNHB");
  const AirportFields airport{.Longitude = PackLongitude(site.Longitude),
                              .Latitude = PackLatitude(site.Latitude),
                              .Altitude = site.Altitude,
                              .MagVar = 1.5f,
                              .Ident = ident};
  const auto runway = WithFixedPart(4, 46, 0x04).Child(WithFixedPart(5, 10, 0x05));
  NameListLayout names;
  names.Tables[kRegions] = {"Europe"};
  names.Tables[kCountries] = {"United Kingdom"};
  names.Tables[kStates] = {"Cumbria"};
  names.Tables[kCities] = {"Tarnhaven"};
  names.Tables[kAirportNames] = {"Tarnhaven Harbour"};
  names.Index = {{.Ident = ident}};

  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeAirport, {RecordGroup({AirportRecord(airport).Child(runway).Bytes()})}));
  layout.Sections.push_back(
      Section(kTypeScenery, {PlacementGroup(PlacementsAround(site, objects))}));
  layout.Sections.push_back(Section(kTypeNamelist, {RecordGroup({NameListRecord(names)})}));
  return layout;
}

}  // namespace tarnwick::fixture
