// Placed library objects: a placement record's fields, and the list of placed GUIDs a load gathers
// on request, whole on valid files and never more than the bytes hold on damaged ones.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "bgl/airport.h"
#include "bgl/allowance.h"
#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "bgl/opaque.h"
#include "bgl/placement.h"
#include "render/format.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/placement_bytes.h"
#include "tests/support/record_bytes.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick {
namespace {

using namespace fixture;
using namespace test_support;

constexpr BglReading kWithPlacements{.PlacedGuids = true};
const TBGLSectionKinds kModelsOnly{TBGLSectionKind::Model};

// A load as the scan makes it, with or without the list of placed GUIDs.
Loaded LoadWith(std::vector<uint8_t> bytes, TBGLSectionKinds kinds, const BglReading& reading,
                int64_t floor = allowance::kFloor) {
  RecordingNotifier notifier;
  Loaded loaded;
  loaded.fileSize = bytes.size();
  loaded.bgl = std::make_unique<TNewBGL>("test.bgl", std::move(bytes), loaded.result, kinds,
                                         notifier, floor, reading);
  return loaded;
}

std::vector<GuidBytes> Guids(const TNewBGL& bgl) {
  return {bgl.PlacedGuids.begin(), bgl.PlacedGuids.end()};
}

// What the scan reports of a file's models: each listed model's GUID, name and textures.
std::vector<std::string> Models(const TNewBGL& bgl) {
  std::vector<std::string> models;
  const TNewBGLSection* section = bgl.FindSection(TBGLSectionKind::Model);
  if (section == nullptr) return models;
  for (const auto& group : section->Groups) {
    for (const auto& item : group->Items) {
      const auto& model = dynamic_cast<const TModelBGLItem&>(*item);
      std::string text(model.Data.begin(), model.Data.end());
      text += "|" + std::string(model.ModelName);
      for (const std::string_view texture : model.Textures) text += "|" + std::string(texture);
      models.push_back(text);
    }
  }
  return models;
}

std::vector<Guid> Numbered(uint32_t first, uint32_t count) {
  std::vector<Guid> guids;
  for (uint32_t i = 0; i < count; ++i) guids.push_back(NumberedGuid(first + i));
  return guids;
}

// The record's body: what a Scenery record holds behind its 4-byte header.
std::vector<uint8_t> Body(const std::vector<uint8_t>& record) {
  return {record.begin() + 4, record.end()};
}

// ---- One placement --------------------------------------------------------------------------

TEST(Placement, DecodesEveryField) {
  const PlacementFields fields{.Longitude = 0x12345678,
                               .Latitude = 0x0BCDEF01,
                               .Altitude = -4567,
                               .Flags = 0x0102,
                               .Pitch = 0x0304,
                               .Bank = 0x0506,
                               .Heading = 0x8000,
                               .ImageComplexity = 3,
                               .Unused = 0xFFFF,
                               .Instance = NumberedGuid(11),
                               .Object = NumberedGuid(12),
                               .Scale = 1.25f};
  const std::vector<uint8_t> record = PlacementRecord(fields);
  ASSERT_EQ(record.size(), 64u);
  const std::optional<Placement> placement = DecodePlacement(0x0B, 64, Body(record));
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->Longitude, 0x12345678u);
  EXPECT_EQ(placement->Latitude, 0x0BCDEF01u);
  EXPECT_EQ(placement->Altitude, -4567);
  EXPECT_EQ(placement->Flags, 0x0102);
  EXPECT_EQ(placement->Pitch, 0x0304);
  EXPECT_EQ(placement->Bank, 0x0506);
  EXPECT_EQ(placement->Heading, 0x8000);
  EXPECT_EQ(placement->ImageComplexity, 3);
  EXPECT_EQ(placement->InstanceGuid, NumberedGuid(11));
  EXPECT_EQ(placement->ObjectGuid, NumberedGuid(12));
  EXPECT_EQ(placement->Scale, 1.25f);
  // Half a turn, a quarter, the last unit below a whole turn.
  EXPECT_EQ(Placement::Degrees(0x8000), 180.0f);
  EXPECT_EQ(Placement::Degrees(0x4000), 90.0f);
  EXPECT_EQ(Placement::Degrees(0xFFFF), 65535.0f * 360.0f / 65536.0f);
}

// Which records are placements: by ID and size, and by what the file held of them.
TEST(Placement, OnlyRecordsOfIdElevenThatHoldTheObjectGuid) {
  const PlacementFields fields{.Object = NumberedGuid(5), .Scale = 2.0f};
  struct Case {
    uint16_t id;
    int32_t size;  // as the header declares it
    size_t held;   // bytes of the record the file holds
    bool placement;
    bool scale;
  };
  const Case cases[] = {
      {0x0B, 64, 64, true, true},
      {0x0B, 80, 80, true, true},    // longer: the first 64 bytes are the placement
      {0x0B, 63, 63, true, false},   // ends inside the scale
      {0x0B, 60, 60, true, false},   // ends with the object's GUID
      {0x0B, 59, 59, false, false},  // the GUID is not whole
      {0x0B, 64, 59, false, false},  // the file ends inside the GUID
      {0x0B, 64, 62, true, false},   // the file ends inside the scale
      {0x0C, 64, 64, false, false},  // another kind of scenery object
      {0x0B, 200, 64, true, true},   // the file ends after the scale
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> record = PlacementRecord(fields, 80);
    record.resize(c.held);
    const std::optional<Placement> placement = DecodePlacement(c.id, c.size, Body(record));
    ASSERT_EQ(placement.has_value(), c.placement) << c.id << " " << c.size << " " << c.held;
    if (!placement) continue;
    EXPECT_EQ(placement->ObjectGuid, NumberedGuid(5)) << c.size << " " << c.held;
    EXPECT_EQ(placement->Scale, c.scale ? std::optional<float>(2.0f) : std::nullopt)
        << c.size << " " << c.held;
  }
}

// An airport's placements as the reader holds them: each where a real airport has them, within a
// few kilometres of the airport point, at its altitude, heading as written, scale 1.
TEST(Placement, AirportPlacementsLieAroundTheirAirport) {
  const std::vector<Guid> objects = Numbered(40, 45);
  const Loaded loaded = LoadLayout(AirportWithPlacements(objects));
  ASSERT_EQ(loaded.result, kBglOk);
  const auto& airport = dynamic_cast<const TAirportBGLItem&>(
      *loaded.bgl->FindSection(TBGLSectionKind::Airport)->Groups.at(0)->Items.at(0));
  const double airportLat = PackedToDegrees(airport.Latitude(), true);
  const double airportLon = PackedToDegrees(airport.Longitude(), false);
  EXPECT_NEAR(airportLat, kHarbour.Latitude, 1e-5);
  EXPECT_NEAR(airportLon, kHarbour.Longitude, 1e-5);

  const TBGLGroup& group = *loaded.bgl->FindSection(TBGLSectionKind::Scenery)->Groups.at(0);
  ASSERT_EQ(group.Items.size(), objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const auto& record = dynamic_cast<const TSceneryBGLItem&>(*group.Items[i]);
    const std::optional<Placement> placement =
        DecodePlacement(record.ID, record.Size, {record.Data.data(), record.Data.size()});
    ASSERT_TRUE(placement) << i;
    const double north = (PackedToDegrees(placement->Latitude, true) - airportLat) * 111320.0;
    const double east = (PackedToDegrees(placement->Longitude, false) - airportLon) * 111320.0 *
                        std::cos(airportLat * std::numbers::pi / 180.0);
    const double metres = std::hypot(north, east);
    // As the builder placed it (single precision leaves about a metre), and in any case near.
    EXPECT_NEAR(metres, 150.0 + 90.0 * (i % 40), 2.0) << i;
    EXPECT_LT(metres, 10000.0) << i;
    EXPECT_EQ(placement->Altitude, airport.Altitude()) << i;
    EXPECT_NEAR(Placement::Degrees(placement->Heading), std::fmod(30.0 * i, 360.0), 0.01) << i;
    EXPECT_EQ(placement->Pitch, 0) << i;
    EXPECT_EQ(placement->Bank, 0) << i;
    EXPECT_EQ(placement->ImageComplexity, 2) << i;
    EXPECT_EQ(placement->InstanceGuid, NumberedGuid(0x100 + static_cast<uint32_t>(i))) << i;
    EXPECT_EQ(placement->ObjectGuid, objects[i]) << i;
    EXPECT_EQ(placement->Scale, 1.0f) << i;
  }
}

// ---- The list of placed GUIDs ----------------------------------------------------------------

// A library file that also places objects: its models first, then two Scenery sections, the first
// with two groups, among records of other kinds and records too short to be placements.
struct PlacingLibrary {
  BglLayout layout;
  std::vector<GuidBytes> placed;
};

PlacingLibrary MakePlacingLibrary() {
  PlacingLibrary made;
  const std::vector<Guid> first = Numbered(1, 3);
  const std::vector<Guid> second = Numbered(20, 2);
  const std::vector<Guid> third = Numbered(1, 2);  // placed again: listed again
  std::vector<std::vector<uint8_t>> records;
  for (const PlacementFields& p : PlacementsAround(kHarbour, first)) {
    records.push_back(PlacementRecord(p));
    records.push_back(Record4(0x0C, Pattern(20)));
  }
  records.push_back(Record4(0x0B, Pattern(10)));  // too short to place anything
  made.layout.Sections = {
      Section(kTypeModel, {ModelGroup({{NumberedGuid(1), 10, "tree", {"bark.dds"}, {}},
                                       {NumberedGuid(2), 9, "hut", {"wall.bmp"}, {}}})}),
      Section(kTypeScenery,
              {RecordGroup(records), PlacementGroup(PlacementsAround(kHarbour, second))}),
      Section(kTypeScenery, {PlacementGroup(PlacementsAround(kHarbour, third))}),
  };
  for (const auto* list : {&first, &second, &third}) {
    made.placed.insert(made.placed.end(), list->begin(), list->end());
  }
  return made;
}

TEST(PlacedGuids, EveryPlacementInFileOrderWithoutItsRecords) {
  const PlacingLibrary library = MakePlacingLibrary();
  const std::vector<uint8_t> bytes = BuildBgl(library.layout);
  const Loaded loaded = LoadWith(bytes, kModelsOnly, kWithPlacements);
  ASSERT_EQ(loaded.result, kBglOk);
  EXPECT_EQ(Guids(*loaded.bgl), library.placed);
  // Read from the Scenery sections' bytes alone: no group or record of them is made.
  EXPECT_TRUE(loaded.Section(1).Groups.empty());
  EXPECT_TRUE(loaded.Section(2).Groups.empty());
  EXPECT_EQ(Models(*loaded.bgl).size(), 2u);

  // The same list whatever the kinds loaded, and none unless asked for.
  EXPECT_EQ(Guids(*LoadWith(bytes, kEveryKind, kWithPlacements).bgl), library.placed);
  EXPECT_EQ(Guids(*LoadWith(bytes, {}, kWithPlacements).bgl), library.placed);
  EXPECT_TRUE(LoadWith(bytes, kModelsOnly, {}).bgl->PlacedGuids.empty());
  // An airport file places objects too.
  const std::vector<Guid> objects = Numbered(7, 4);
  const Loaded airport =
      LoadWith(BuildBgl(AirportWithPlacements(objects)), kModelsOnly, kWithPlacements);
  EXPECT_EQ(Guids(*airport.bgl), std::vector<GuidBytes>(objects.begin(), objects.end()));
}

TEST(PlacedGuids, NoneFromALoadThatFails) {
  // A record that claims more than its group holds fails the load, after which the placements are
  // not listed.
  BglLayout layout;
  layout.Sections = {Section(kTypeMarkers, {RecordGroup({Record6(1, 500, Pattern(4))})}),
                     MakePlacingLibrary().layout.Sections[1]};
  const Loaded loaded = LoadWith(BuildBgl(layout), kEveryKind, kWithPlacements);
  EXPECT_EQ(loaded.result, kBglBadGroup);
  EXPECT_TRUE(loaded.bgl->PlacedGuids.empty());
}

// Each damage spoils only the placements it lies in: those before it are listed, nothing is made
// up, and the load's result and models are what they are without the list.
TEST(PlacedGuids, DamageEndsOnlyTheGroupOrTableItSpoils) {
  const std::vector<Guid> objects = Numbered(1, 3);
  const std::vector<Guid> others = Numbered(30, 2);
  // Models, then a Scenery section of two groups: objects, then others; the others' data lies at
  // the end of the file.
  const auto layout = [&] {
    BglLayout made;
    made.Sections = {
        Section(kTypeModel, {ModelGroup({{NumberedGuid(1), 10, "tree", {"bark.dds"}, {}}})}),
        Section(kTypeScenery, {PlacementGroup(PlacementsAround(kHarbour, objects)),
                               PlacementGroup(PlacementsAround(kHarbour, others))})};
    return made;
  };
  const std::vector<uint8_t> whole = BuildBgl(layout());
  const size_t othersAt = whole.size() - 2 * kPlacementSize;
  const size_t objectsAt = othersAt - 3 * kPlacementSize;
  const size_t secondObject = objectsAt + kPlacementSize;
  std::vector<GuidBytes> all(objects.begin(), objects.end());
  all.insert(all.end(), others.begin(), others.end());
  const std::vector<GuidBytes> firstAndOthers = {objects[0], others[0], others[1]};

  struct Case {
    const char* damage;
    std::vector<uint8_t> bytes;
    std::vector<GuidBytes> listed;
  };
  std::vector<Case> cases;
  const auto patched = [&](size_t at, uint16_t value) {
    std::vector<uint8_t> bytes = whole;
    PatchU16(bytes, at, value);
    return bytes;
  };
  cases.push_back({"none", whole, all});
  cases.push_back({"a record size of 0", patched(secondObject + 2, 0), firstAndOthers});
  cases.push_back({"a record size of 3", patched(secondObject + 2, 3), firstAndOthers});
  cases.push_back({"a record size larger than the group's rest", patched(secondObject + 2, 0xFFFF),
                   firstAndOthers});
  {
    BglLayout cut = layout();
    cut.Sections[1].Groups[0].DataSize = 2 * kPlacementSize + 40;  // the third runs past it
    cases.push_back({"records that run past their group",
                     BuildBgl(cut),
                     {objects[0], objects[1], others[0], others[1]}});
  }
  {
    std::vector<uint8_t> bytes = whole;
    bytes.resize(bytes.size() - 10);  // the last record runs past the file
    cases.push_back(
        {"records that run past the file", bytes, {objects[0], objects[1], objects[2], others[0]}});
  }
  {
    BglLayout over = layout();
    over.Sections[1].Groups[1].DataSize = 0x7FFFFFFF;  // far past the file, records whole
    cases.push_back({"a group larger than the file", BuildBgl(over), all});
  }
  {
    BglLayout negative = layout();
    negative.Sections[1].Groups[0].DataSize = -64;
    negative.Sections[1].Groups[1].DataOffset = 0xFFFFFFF0u;
    cases.push_back({"a negative size and an offset past the file", BuildBgl(negative), {}});
  }
  {
    BglLayout huge = layout();
    huge.Sections[1].GroupCount = 0x7FFFFFFF;  // headers read on past the table
    cases.push_back({"a group count larger than the file", BuildBgl(huge), all});
  }
  {
    BglLayout away = layout();
    away.Sections[1].GroupTableOffset = 0x00100000;  // beyond the end
    cases.push_back({"a group table past the file", BuildBgl(away), {}});
  }
  {
    std::vector<uint8_t> bytes = patched(secondObject + 2, 59);  // not a placement, 59 bytes
    PatchU16(bytes, secondObject + 61, 0);                       // the record after it: size 0
    cases.push_back({"a record too short to place, then a size of 0", bytes, firstAndOthers});
  }

  for (const Case& c : cases) {
    const Loaded plain = LoadWith(c.bytes, kModelsOnly, {});
    const Loaded listed = LoadWith(c.bytes, kModelsOnly, kWithPlacements);
    EXPECT_EQ(listed.result, plain.result) << c.damage;
    EXPECT_EQ(listed.result, kBglOk) << c.damage;
    EXPECT_EQ(Models(*listed.bgl), Models(*plain.bgl)) << c.damage;
    EXPECT_EQ(Models(*listed.bgl).size(), 1u) << c.damage;
    EXPECT_EQ(Guids(*listed.bgl), c.listed) << c.damage;
  }
}

TEST(PlacedGuids, EveryPrefixListsAPrefixOfThePlacements) {
  const PlacingLibrary library = MakePlacingLibrary();
  const std::vector<uint8_t> whole = BuildBgl(library.layout);
  size_t loadedWhole = 0;
  for (size_t length = 0; length <= whole.size(); ++length) {
    const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<long>(length));
    for (const TBGLSectionKinds kinds : {kModelsOnly, kEveryKind}) {
      const Loaded plain = LoadWith(prefix, kinds, {});
      const Loaded listed = LoadWith(prefix, kinds, kWithPlacements);
      ASSERT_EQ(listed.result, plain.result) << length;
      ASSERT_EQ(Models(*listed.bgl), Models(*plain.bgl)) << length;
      const std::vector<GuidBytes> guids = Guids(*listed.bgl);
      if (listed.result != kBglOk) {
        ASSERT_TRUE(guids.empty()) << length;
        continue;
      }
      ASSERT_LE(guids.size(), library.placed.size()) << length;
      ASSERT_TRUE(std::equal(guids.begin(), guids.end(), library.placed.begin())) << length;
      if (guids.size() == library.placed.size()) ++loadedWhole;
    }
  }
  // The whole file, with both kind sets.
  EXPECT_EQ(loadedWhole, 2u);
}

// Sections that share one group table would list its placements once per section: the allowance
// ends the walk, and the load stands.
TEST(PlacedGuids, SharedTablesEndWithinTheAllowance) {
  constexpr size_t kSections = 3000;
  constexpr size_t kPerGroup = 50;
  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeModel, {ModelGroup({{NumberedGuid(1), 10, "tree", {"bark.dds"}, {}}})}));
  layout.Sections.push_back(
      Section(kTypeScenery, {PlacementGroup(PlacementsAround(kHarbour, Numbered(1, kPerGroup)))}));
  // The table of the real Scenery section lies behind the header, the section table and the
  // model section's group table.
  const uint32_t sharedTable =
      static_cast<uint32_t>(kCompilerTableOffset + kSectionEntrySize * (kSections + 2) + 16);
  for (size_t i = 0; i < kSections; ++i) {
    SectionLayout shared = Section(kTypeScenery, {});
    shared.GroupCount = 1;
    shared.GroupTableOffset = sharedTable;
    layout.Sections.push_back(shared);
  }
  const std::vector<uint8_t> bytes = BuildBgl(layout);
  ASSERT_EQ(LoadU32(bytes, kCompilerTableOffset + kSectionEntrySize + 12), sharedTable);
  const Loaded loaded = LoadWith(bytes, kModelsOnly, kWithPlacements, kSmallFloor);
  ASSERT_EQ(loaded.result, kBglOk);
  EXPECT_EQ(Models(*loaded.bgl).size(), 1u);
  const size_t listed = loaded.bgl->PlacedGuids.size();
  const int64_t allowance =
      allowance::kUnitsPerByte * static_cast<int64_t>(bytes.size()) + kSmallFloor;
  EXPECT_GT(listed, kPerGroup);
  EXPECT_LE(static_cast<int64_t>(listed), allowance / allowance::kPlacedGuid);
  EXPECT_LT(listed, kPerGroup * (kSections + 1));
  // What is listed is the table's placements over again, in order.
  const std::vector<GuidBytes> guids = Guids(*loaded.bgl);
  for (size_t i = 0; i < guids.size(); ++i) {
    ASSERT_EQ(guids[i], NumberedGuid(1 + static_cast<uint32_t>(i % kPerGroup))) << i;
  }
}

}  // namespace
}  // namespace tarnwick
