/*
 * Checks how a section's group headers become TBGLGroup objects and how each group's bytes become
 * records of the class that fits the section's kind. Tests build groups, often with a RecordCount
 * or DataSize that disagrees with the data, load them, and compare the result code with the
 * records made. The loops mostly follow one rule: the record sizes must add up to DataSize, or the
 * result is -5. Model groups with a positive RecordCount are exempt. A failing group keeps the
 * records made before the failure, and the groups after it get none.
 */
#include "bgl/group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "bgl/airport.h"
#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "bgl/namelist.h"
#include "bgl/navaid.h"
#include "bgl/opaque.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/record_bytes.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick {
namespace {

using namespace fixture;

using test_support::Loaded;
using test_support::LoadGroups;
using test_support::LoadLayout;

// Overrides the stored size and leaves the data bytes alone, so that header and contents can
// disagree.
GroupLayout WithSize(GroupLayout group, int32_t dataSize) {
  group.DataSize = dataSize;
  return group;
}

// Does the same for the count, which limits the loop for Exclusion and Model groups and is
// replaced by the real number for Scenery.
GroupLayout WithCount(GroupLayout group, int32_t recordCount) {
  group.RecordCount = recordCount;
  return group;
}

// ---- Group headers ---------------------------------------------------------------------------

TEST(DecodeCellID, SplitsBitsZeroToSixteenByPosition) {
  struct Row {
    uint32_t cellId;
    int32_t even;
    int32_t odd;
  };
  // 6 is binary 110: bit 2 is the second even position and gives 2, bit 1 is the first odd
  // position and gives 1. Of the 17 bits used, nine are even and eight odd, hence the maxima 511
  // and 255. Bit 16 becomes bit 8 of the even value, 256, and bit 15 becomes bit 7 of the odd
  // value, 128.
  const std::vector<Row> rows = {
      {6, 2, 1},
      {0x1FFFF, 511, 255},
      {0x1FFFF | 0xFFFE0000u, 511, 255},  // bits 17..31 play no part
      {0xFFFE0000u, 0, 0},
      {0x10000, 256, 0},
      {0x8000, 0, 128},
  };
  for (const Row& row : rows) {
    // Starting at -1 shows that both outputs are written even when the answer is 0.
    int32_t even = -1;
    int32_t odd = -1;
    TBGLGroup::DecodeCellID(row.cellId, even, odd);
    // The decoded values come back shifted left by 21 bits; the largest, 511 << 21, still fits a
    // signed 32-bit integer.
    EXPECT_EQ(even, row.even << 21) << std::hex << row.cellId;
    EXPECT_EQ(odd, row.odd << 21) << std::hex << row.cellId;
  }
}

TEST(GroupHeader, FieldsAreReadAndTheCellDecoded) {
  GroupLayout group = RecordGroup({Record6(1, {})}, 6);
  // DataSize decides how many records a Markers group yields, so the 77 is kept as stored and the
  // single 6-byte record loads without error.
  group.RecordCount = 77;
  Loaded loaded = LoadGroups(kTypeMarkers, {group});
  ASSERT_EQ(loaded.result, 0);
  const TBGLGroup& read = loaded.Group();
  EXPECT_EQ(read.Kind, TBGLSectionKind::Markers);
  EXPECT_EQ(read.CellID, 6u);
  EXPECT_EQ(read.RecordCount, 77);  // not used by this kind
  EXPECT_EQ(read.CellEvenBits, 2 << 21);
  EXPECT_EQ(read.CellOddBits, 1 << 21);
  EXPECT_EQ(read.DataSize, 6);
  EXPECT_EQ(read.DataOffset, 0x38u + 20 + 16);
}

TEST(GroupTable, HeaderCutByTheEndOfTheFileFailsTheSection) {
  BglLayout layout;
  SectionLayout section = Section(kTypeMarkers, {});
  section.GroupCount = 3;
  section.GroupTableOffset = 0x38 + 20 + 16 + 6;  // two whole headers after the record
  layout.Sections.push_back(section);
  std::vector<uint8_t> bytes = BuildBgl(layout);
  // group data: a record; then two whole headers pointing at it and a cut one
  ByteWriter out;
  // The section entry already names offset 98 for the group table, so the record has to start at
  // 92 and fill exactly 6 bytes.
  out.Bytes(bytes).PadTo(0x38 + 20 + 16);
  WriteRecord6(out, 1, 6, {});
  WriteGroupHeader(out, {0, 0, 0x38 + 20 + 16, 6});
  WriteGroupHeader(out, {0, 0, 0x38 + 20 + 16, 6});
  // Nine of the third header's 16 bytes exist. A header that starts inside the file and is cut
  // fails the section, unlike one that lies wholly past the end.
  out.Zeros(9);
  RecordingNotifier notifier;
  int32_t result = 1;
  TNewBGL bgl("cut.bgl", out.Take(), result, {TBGLSectionKind::Markers}, notifier);
  EXPECT_EQ(result, kBglShortGroupTable);
  const TNewBGLSection& read = *bgl.Sections.at(0);
  // The two whole headers became groups, but reading records starts after the last header, so both
  // are empty.
  ASSERT_EQ(read.Groups.size(), 2u);
  for (const auto& group : read.Groups) EXPECT_TRUE(group->Items.empty());
}

TEST(GroupTable, HeadersWhollyPastTheEndAreMadeWithZeros) {
  BglLayout layout;
  SectionLayout section = Section(kTypeModel, {});
  section.GroupCount = 2;
  // No byte of these headers exists, and they are taken as zeros instead of failing. A DataSize of
  // 0 agrees with making no records, so the load succeeds.
  section.GroupTableOffset = 0x10000;
  layout.Sections.push_back(section);
  Loaded loaded = LoadLayout(layout);
  EXPECT_EQ(loaded.result, 0);
  ASSERT_EQ(loaded.Section().Groups.size(), 2u);
  for (const auto& group : loaded.Section().Groups) {
    EXPECT_EQ(group->Kind, TBGLSectionKind::Model);
    EXPECT_EQ(group->CellID, 0u);
    EXPECT_EQ(group->RecordCount, 0);
    EXPECT_EQ(group->DataOffset, 0u);
    EXPECT_EQ(group->DataSize, 0);
    EXPECT_TRUE(group->Items.empty());
  }
}

TEST(GroupTable, CountOfZeroOrLessReadsNoHeaders) {
  for (int32_t count : {0, -1, -0x7FFFFFFF}) {
    BglLayout layout;
    // The layout does contain a valid group, so the empty list comes from the count and not from
    // missing data.
    SectionLayout section = Section(kTypeMarkers, {RecordGroup({Record6(1, {})})});
    section.GroupCount = count;
    layout.Sections.push_back(section);
    Loaded loaded = LoadLayout(layout);
    EXPECT_EQ(loaded.result, 0) << count;
    EXPECT_TRUE(loaded.Section().Groups.empty()) << count;
  }
}

TEST(Notice, BoundaryOrGeopolGroupOfDataSizeZeroIsAnnouncedOncePerGroup) {
  struct Row {
    uint32_t type;
    std::vector<GroupLayout> groups;
    size_t notices;
  };
  const GroupLayout empty;
  const GroupLayout filled = RecordGroup({Record6(1, Pattern(4))});
  // A notice needs both a Boundary or Geopol section and a DataSize of 0. The second row has two
  // empty groups around a filled one and so gives two.
  const std::vector<Row> rows = {
      {kTypeBoundary, {empty}, 1},        {kTypeGeopol, {empty, filled, empty}, 2},
      {kTypeBoundary, {filled}, 0},       {kTypeMarkers, {empty}, 0},
      {kTypeWaypoint, {empty, empty}, 0},
  };
  for (const Row& row : rows) {
    Loaded loaded = LoadGroups(row.type, row.groups);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.notices.size(), row.notices) << std::hex << row.type;
    for (const std::string& notice : loaded.notices) EXPECT_EQ(notice, "Boundary/Geopol");
    EXPECT_EQ(loaded.Section().Groups.size(), row.groups.size());  // loads normally
  }
}

TEST(Notice, NoneForASectionThatIsNotLoaded) {
  BglLayout layout;
  // This group would cause a notice if its section were loaded, but the request names Model.
  layout.Sections.push_back(Section(kTypeBoundary, {GroupLayout{}}));
  RecordingNotifier notifier;
  int32_t result = 1;
  TNewBGL bgl("b.bgl", BuildBgl(layout), result, {TBGLSectionKind::Model}, notifier);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(notifier.Notices.empty());
}

// ---- The record factory ----------------------------------------------------------------------

TEST(RecordFactory, ClassByKind) {
  struct Row {
    uint32_t type;
    GroupLayout group;
    // A type_info object cannot be copied, so the row holds a reference; the object lives until
    // the program ends.
    const std::type_info& cls;
  };
  const GroupLayout headed = RecordGroup({Record6(99, Pattern(4))});
  const std::vector<Row> rows = {
      {kTypeAirport, headed, typeid(TAirportBGLItem)},
      {kTypeVOR, headed, typeid(TVORBGLItem)},
      {kTypeNDB, headed, typeid(TNDBBGLItem)},
      {kTypeMarkers, headed, typeid(TMarkersBGLItem)},
      {kTypeBoundary, headed, typeid(TBoundaryBGLItem)},
      {kTypeWaypoint, headed, typeid(TWaypointBGLItem)},
      {kTypeGeopol, headed, typeid(TGeopolBGLItem)},
      {kTypeScenery, RecordGroup({Record4(99, Pattern(4))}), typeid(TSceneryBGLItem)},
      {kTypeNamelist, headed, typeid(TNamelistBGLItem)},
      {kTypeModel, ModelGroup({{NumberedGuid(1), 10, "m", {}, {}}}), typeid(TModelBGLItem)},
      {kTypeAddApt, headed, typeid(TAirportBGLItem)},
      {kTypeExclusion, ExclusionGroup(1), typeid(TExclusionBGLItem)},
  };
  for (const Row& row : rows) {
    Loaded loaded = LoadGroups(row.type, {row.group});
    ASSERT_EQ(loaded.result, 0) << std::hex << row.type;
    ASSERT_EQ(loaded.Items(), 1u) << std::hex << row.type;
    // Applied to a reference to a polymorphic object, typeid gives the class that was really made,
    // so a base or sibling class does not pass.
    const TNewBGLItem& record = *loaded.Group().Items[0];
    EXPECT_EQ(typeid(record), row.cls) << std::hex << row.type;
  }
}

TEST(RecordFactory, IdsAndSizesByKind) {
  // Records with a header take ID and Size from it, here 6 + 4 = 10 bytes. Exclusion and Model
  // records have no ID of their own to read and get a fixed one, with fixed sizes of 20 and 24.
  Loaded headed = LoadGroups(kTypeWaypoint, {RecordGroup({Record6(0x1234, Pattern(4))})});
  EXPECT_EQ(headed.Group().Items.at(0)->ID, 0x1234);
  EXPECT_EQ(headed.Group().Items.at(0)->Size, 10);
  Loaded exclusion = LoadGroups(kTypeExclusion, {ExclusionGroup(1)});
  EXPECT_EQ(exclusion.Group().Items.at(0)->ID, 0xF000);
  EXPECT_EQ(exclusion.Group().Items.at(0)->Size, 20);
  EXPECT_EQ(test_support::Plain(exclusion.Group().Items.at(0)->Data), Pattern(20, 0));
  Loaded model = LoadGroups(kTypeModel, {ModelGroup({{NumberedGuid(1), 9, "m", {}, {}}})});
  EXPECT_EQ(model.Group().Items.at(0)->ID, 0xFF00);
  EXPECT_EQ(model.Group().Items.at(0)->Size, 24);
}

// ---- Record loops ----------------------------------------------------------------------------

TEST(ExclusionLoop, RecordCountAndDataSizeMustAgree) {
  struct Row {
    int32_t recordCount;
    int32_t dataSize;
    size_t records;
    int32_t result;
  };
  // The data holds three records of 20 bytes. The loop makes up to RecordCount records while they
  // fit DataSize, then compares the bytes used: 2 with 60 uses 40 and fails, 2 with 30 makes one
  // record and fails, and 2 with 0 makes none and agrees, 0 against 0.
  const std::vector<Row> rows = {
      {2, 40, 2, 0}, {2, 60, 2, -5}, {2, 20, 1, -5}, {2, 0, 0, 0}, {2, 30, 1, -5}, {1, 40, 1, -5},
  };
  for (const Row& row : rows) {
    Loaded loaded = LoadGroups(
        kTypeExclusion, {WithSize(WithCount(ExclusionGroup(3), row.recordCount), row.dataSize)});
    EXPECT_EQ(loaded.result, row.result) << row.recordCount << "/" << row.dataSize;
    EXPECT_EQ(loaded.Items(), row.records) << row.recordCount << "/" << row.dataSize;
  }
}

TEST(ModelLoop, AllRecordsMadeWhateverDataSizeSays) {
  const GroupLayout three = ModelGroup({{NumberedGuid(1), 9, "a", {}, {}},
                                        {NumberedGuid(2), 9, "b", {}, {}},
                                        {NumberedGuid(3), 10, "c", {}, {}}});
  // 72 is exactly three records of 24 bytes. Smaller, negative and huge values give the same
  // result, because RecordCount drives the loop and the sum is not held against DataSize.
  for (int32_t dataSize : {*three.DataSize, 72, 10, 0, -5, 0x7FFFFFFF}) {
    Loaded loaded = LoadGroups(kTypeModel, {WithSize(three, dataSize)});
    EXPECT_EQ(loaded.result, 0) << dataSize;
    EXPECT_EQ(loaded.Items(), 3u) << dataSize;
  }
}

TEST(ModelLoop, RecordCountOfZeroOrLessMakesNothing) {
  struct Row {
    int32_t recordCount;
    int32_t dataSize;
    int32_t result;
  };
  const GroupLayout one = ModelGroup({{NumberedGuid(1), 9, "a", {}, {}}});
  // With no record to make, DataSize matters again: 0 agrees with nothing made, while 24 and 100
  // do not. A negative count acts like 0.
  for (const Row& row : std::vector<Row>{{0, 0, 0}, {0, 24, -5}, {-1, 0, 0}, {-9, 100, -5}}) {
    Loaded loaded =
        LoadGroups(kTypeModel, {WithSize(WithCount(one, row.recordCount), row.dataSize)});
    EXPECT_EQ(loaded.result, row.result) << row.recordCount;
    EXPECT_EQ(loaded.Items(), 0u) << row.recordCount;
  }
}

TEST(SceneryLoop, RecordCountBecomesTheRecordsMade) {
  GroupLayout group = RecordGroup({Record4(1, Pattern(6)), Record4(2, Pattern(8))});
  // The stored 5 does not drive the loop. DataSize does: 4 + 6 and 4 + 8 bytes make 22, which ends
  // it after two records.
  group.RecordCount = 5;
  Loaded loaded = LoadGroups(kTypeScenery, {group});
  ASSERT_EQ(group.Data.size(), 22u);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.Items(), 2u);
  EXPECT_EQ(loaded.Group().RecordCount, 2);
  EXPECT_EQ(test_support::Plain(loaded.Group().Items[1]->Data), Pattern(8));

  // A record that does not fit leaves consumed 0, and RecordCount as the header said.
  Loaded failed = LoadGroups(kTypeScenery, {WithSize(group, 21)});
  EXPECT_EQ(failed.result, -5);
  EXPECT_EQ(failed.Items(), 1u);
  EXPECT_EQ(failed.Group().RecordCount, 5);
}

TEST(HeadedLoops, DataSizeZeroWithARecordThatDoesNotFit) {
  for (uint32_t type : {kTypeScenery, kTypeMarkers, kTypeAirport, kTypeVOR, kTypeNamelist}) {
    const std::vector<uint8_t> record =
        type == kTypeScenery ? Record4(1, Pattern(2)) : Record6(1, Pattern(2));
    // The record does not fit in 0 bytes, so the loop ends at once; 0 bytes used equals DataSize,
    // and that counts as success.
    Loaded loaded = LoadGroups(type, {WithSize(RecordGroup({record}), 0)});
    EXPECT_EQ(loaded.result, 0) << std::hex << type;
    EXPECT_EQ(loaded.Items(), 0u) << std::hex << type;
  }
}

TEST(HeadedLoops, SizeBelowTheHeaderMakesARecordWithoutFixedPart) {
  for (uint32_t type : {kTypeMarkers, kTypeBoundary, kTypeWaypoint, kTypeGeopol}) {
    for (int32_t size = 1; size <= 5; ++size) {
      // Two such records; each counts its own size although 6 header bytes were read.
      GroupLayout group = RecordGroup({Record6(1, size, {}), Record6(2, size, {})});
      // With size 3 the loop counts 3 + 3 = 6 bytes and agrees with DataSize, although 12 bytes
      // were passed. The second record's ID of 2 shows that reading goes on behind the whole
      // 6-byte header and not at the declared size.
      group.DataSize = 2 * size;
      Loaded loaded = LoadGroups(type, {group});
      EXPECT_EQ(loaded.result, 0) << std::hex << type << " size " << size;
      ASSERT_EQ(loaded.Items(), 2u) << std::hex << type << " size " << size;
      EXPECT_EQ(loaded.Group().Items[1]->ID, 2);
      // The declared size less the 6 header bytes would be negative, so the data size is held at
      // 0.
      EXPECT_EQ(loaded.Group().Items[1]->DataSize, 0);
    }
  }
}

TEST(HeadedLoops, RecordsBeforeAFailureStay) {
  GroupLayout group =
      RecordGroup({Record6(1, Pattern(4)), Record6(2, Pattern(4)), Record6(3, 1000, Pattern(4))});
  Loaded loaded = LoadGroups(kTypeWaypoint, {group});
  EXPECT_EQ(loaded.result, -5);
  EXPECT_EQ(loaded.Items(), 2u);

  // A record that fails in creation (larger than the file) ends the loop the same way.
  group.DataSize = 0x7FFFFFFF;
  Loaded failing = LoadGroups(kTypeWaypoint, {group});
  EXPECT_EQ(failing.result, -5);
  EXPECT_EQ(failing.Items(), 2u);
}

TEST(HeadedLoops, RecordsRunningPastDataSizeEndTheLoop) {
  // Sizes 10 and 10 with DataSize 15: the second does not fit.
  GroupLayout group = RecordGroup({Record6(1, Pattern(4)), Record6(2, Pattern(4))});
  Loaded loaded = LoadGroups(kTypeMarkers, {WithSize(group, 15)});
  EXPECT_EQ(loaded.result, -5);
  EXPECT_EQ(loaded.Items(), 1u);
}

TEST(NamelistLoop, OneRecordCoveringTheGroup) {
  NameListLayout names;
  names.Tables[kRegions] = {"North"};
  const std::vector<uint8_t> record = NameListRecord(names);  // declares size 0, as compiled
  // A declared size of 0 means the rest of the group, so Size comes out as the record's full
  // length.
  Loaded loaded = LoadGroups(kTypeNamelist, {RecordGroup({record})});
  ASSERT_EQ(loaded.result, 0);
  ASSERT_EQ(loaded.Items(), 1u);
  EXPECT_EQ(loaded.Group().Items[0]->Size, static_cast<int32_t>(record.size()));
  EXPECT_EQ(loaded.Group().Items[0]->ID, 0x27);

  // A declared size beyond DataSize: nothing fits.
  std::vector<uint8_t> big = record;
  // The size field follows the 2-byte ID, hence offset 2. One byte more than the group holds is
  // enough to refuse the record.
  PatchU32(big, 2, static_cast<uint32_t>(record.size() + 1));
  Loaded tooBig = LoadGroups(kTypeNamelist, {RecordGroup({big})});
  EXPECT_EQ(tooBig.result, -5);
  EXPECT_EQ(tooBig.Items(), 0u);

  // Any other ID: one opaque record over the rest of the group.
  Loaded other = LoadGroups(kTypeNamelist, {RecordGroup({Record6(0x28, 0, Pattern(30))})});
  ASSERT_EQ(other.result, 0);
  ASSERT_EQ(other.Items(), 1u);
  EXPECT_EQ(other.Group().Items[0]->Size, 36);
  EXPECT_EQ(test_support::Plain(other.Group().Items[0]->Data), Pattern(30));
}

TEST(RecordLoops, LaterGroupsFollowTheFailingOne) {
  // The 10-byte record leaves one of the 11 bytes over, so the group fails after its record was
  // made.
  GroupLayout bad = WithSize(RecordGroup({Record6(1, Pattern(4))}), 11);
  Loaded loaded =
      LoadGroups(kTypeMarkers, {RecordGroup({Record6(1, {})}), bad, RecordGroup({Record6(1, {})})});
  EXPECT_EQ(loaded.result, -5);
  // Groups are read in order and the first failure ends the section: the one before is complete,
  // and the one after has its header but no records.
  EXPECT_EQ(loaded.Items(0), 1u);
  EXPECT_EQ(loaded.Items(1), 1u);  // the record made before the failure stays
  EXPECT_EQ(loaded.Items(2), 0u);
}

}  // namespace
}  // namespace tarnwick
