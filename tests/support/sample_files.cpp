/*
 * Assembles one BGL file by pushing sections onto a layout and handing it to BuildBgl. The records
 * inside are finished byte vectors from the record builders, wrapped in groups. The two sample
 * idents appear both in the airport records and in the name list's index, which is what ties names
 * to airports.
 */
#include "tests/support/sample_files.h"

#include "tests/support/bgl_builder.h"
#include "tests/support/record_bytes.h"

namespace tarnwick::fixture {

namespace {
GroupLayout OneRecordGroup(const std::vector<uint8_t>& record) {
  return RecordGroup({record});
}

std::vector<uint8_t> SampleNameList() {
  NameListLayout names;
  names.Tables[kRegions] = {"Europe"};
  names.Tables[kCountries] = {"Iceland"};
  names.Tables[kStates] = {"Capital"};
  names.Tables[kCities] = {"Reykjavik"};
  names.Tables[kAirportNames] = {"Keflavik", "Reykjavik City"};
  // The second entry's state word has low bits set, yet 0x0005 shifted right by 4 is still state
  // 0, "Capital". Its airport index of 1 picks "Reykjavik City".
  names.Index = {{0, 0, 0x0000, 0, 0, kSampleIdentA}, {0, 0, 0x0005, 0, 1, kSampleIdentB}};
  return NameListRecord(names);
}
}  // namespace

std::vector<uint8_t> MultiKindFile() {
  BglLayout layout;
  // The child takes 6 + 10 bytes, so airport A declares 6 + 46 + 16 = 68, and B, without children,
  // 52.
  auto airportA = AirportRecord({.Ident = kSampleIdentA}).Child(WithFixedPart(5, 10, 0x55));
  auto airportB = AirportRecord({.Ident = kSampleIdentB});
  layout.Sections.push_back(
      Section(kTypeAirport, {RecordGroup({airportA.Bytes(), airportB.Bytes()})}));
  layout.Sections.push_back(Section(0x99, {}));
  layout.Sections.push_back(
      Section(kTypeVOR,
              {OneRecordGroup(WithFixedPart(19, 34, 0x19).Child(WithFixedPart(20, 10)).Bytes())}));
  layout.Sections.push_back(
      Section(kTypeNDB, {OneRecordGroup(WithFixedPart(23, 34, 0x23).Bytes())}));
  for (uint32_t type : {kTypeMarkers, kTypeBoundary, kTypeWaypoint, kTypeGeopol}) {
    // The section's type code doubles as the ID of its record.
    layout.Sections.push_back(
        Section(type, {OneRecordGroup(Record6(static_cast<uint16_t>(type), Pattern(10)))}));
  }
  layout.Sections.push_back(
      Section(kTypeScenery, {RecordGroup({Record4(0x0B, Pattern(6)), Record4(0x0C, Pattern(8))})}));
  layout.Sections.push_back(Section(kTypeNamelist, {OneRecordGroup(SampleNameList())}));
  layout.Sections.push_back(Section(
      kTypeModel, {ModelGroup({{NumberedGuid(1), 9, "hangar", {"hangar.bmp", "roof.bmp"}, {}},
                               {NumberedGuid(2), 10, "tree", {"bark.dds"}, {}}})}));
  // This ident is not in the name list's index, so no entry there names this airport.
  layout.Sections.push_back(
      Section(kTypeAddApt, {OneRecordGroup(AirportRecord({.Ident = 0x777}).Bytes())}));
  layout.Sections.push_back(Section(kTypeExclusion, {ExclusionGroup(2)}));
  return BuildBgl(layout);
}

}  // namespace tarnwick::fixture
