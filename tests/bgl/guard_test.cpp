// Damaged files that would make an unguarded reader loop without end, read outside its buffers or
// exhaust memory. Each test names the damage; every load must end with one of the reader's codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/record_bytes.h"
#include "tests/support/sample_files.h"

namespace tarnwick {
namespace {

using namespace fixture;
using namespace test_support;

// ---- Counts larger than the file could hold --------------------------------------------------

TEST(Guard, HugeSectionCountStopsAtTheFirstShortEntry) {
  BglLayout layout;
  layout.Header.SectionCount = 0x7FFFFFFF;
  layout.KeepSectionCount = true;
  layout.Sections.push_back(Section(kTypeModel, {}));
  Loaded loaded = LoadLayout(layout);
  EXPECT_EQ(loaded.result, kBglShortSectionTable);
  // The one entry written, and the one read short after it: type code 0, the first of kind 0.
  EXPECT_EQ(loaded.bgl->Sections.size(), 2u);
}

TEST(Guard, HugeGroupCountIsCutToWhatTheFileCouldHold) {
  for (uint32_t type : {kTypeModel, kTypeGeopol, kTypeMarkers, kTypeExclusion}) {
    BglLayout layout;
    SectionLayout section = Section(type, {});
    section.GroupCount = 0x7FFFFFFF;
    section.GroupTableOffset = 0x1000;  // beyond the end: every header reads as zeros
    layout.Sections.push_back(section);
    Loaded loaded = LoadLayout(layout);
    EXPECT_EQ(loaded.result, 0) << std::hex << type;
    const size_t groups = loaded.Section().Groups.size();
    EXPECT_EQ(groups, loaded.fileSize / 16 + 1) << std::hex << type;
    // Zero groups of a Geopol section each announce themselves, but only so many.
    EXPECT_EQ(loaded.notices.size(), type == kTypeGeopol ? groups : 0u) << std::hex << type;
  }
}

TEST(Guard, HugeModelRecordCountIsCutToWhatTheFileCouldHold) {
  GroupLayout group = ModelGroup({{NumberedGuid(1), 10, "m", {"t.dds"}, {}}});
  group.RecordCount = 0x7FFFFFFF;
  Loaded loaded = LoadGroups(kTypeModel, {group});
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.Items(), loaded.fileSize / 24 + 1);
  // The entries past the real one are whatever the bytes behind it hold, or zeros past the end.
  const auto& last = dynamic_cast<const TModelBGLItem&>(*loaded.Section().Groups[0]->Items.back());
  EXPECT_EQ(test_support::Plain(last.Data), std::vector<uint8_t>(24, 0));
}

TEST(Guard, HugeExclusionRunIsCutToWhatTheFileCouldHold) {
  for (int32_t count : {0x7FFFFFFF, 0, -1}) {
    GroupLayout group = ExclusionGroup(2);
    group.RecordCount = count;
    group.DataSize = 0x7FFFFFFF;
    Loaded loaded = LoadGroups(kTypeExclusion, {group});
    EXPECT_EQ(loaded.result, kBglBadGroup) << count;
    EXPECT_EQ(loaded.Items(), loaded.fileSize / 20 + 1) << count;
  }
}

TEST(Guard, SmallCountsPastTheEndStillMakeTheirZeroEntries) {
  GroupLayout group;
  group.RecordCount = 3;
  group.DataOffset = 0x10000;
  group.DataSize = 72;
  Loaded loaded = LoadGroups(kTypeModel, {group});
  EXPECT_EQ(loaded.result, 0);
  ASSERT_EQ(loaded.Items(), 3u);
  for (const auto& item : loaded.Section().Groups[0]->Items) {
    EXPECT_EQ(test_support::Plain(item->Data), std::vector<uint8_t>(24, 0));
  }
}

// ---- Records that make no progress -----------------------------------------------------------

TEST(Guard, ZeroOrNegativeRecordSizesEndTheHeaderLoops) {
  // The record that makes no progress is made, and its group fails after it; a name list is the
  // one record of its group, whatever its size.
  struct Row {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    int32_t dataSize;
    int32_t result;
    size_t items;
  };
  const std::vector<Row> rows = {
      {"6-byte header, size 0 after a record", kTypeMarkers,
       Concat({Record6(1, Pattern(4)), Record6(2, 0, {})}), 100, kBglBadGroup, 2},
      {"6-byte header, size 0 at the end of the file", kTypeWaypoint, Record6(2, 0, {}), 100,
       kBglBadGroup, 1},
      {"4-byte header, size 0 after a record", kTypeScenery,
       Concat({Record4(1, Pattern(4)), Record4(2, 0, {})}), 100, kBglBadGroup, 2},
      {"negative sizes below a negative DataSize", kTypeGeopol,
       Concat({Record6(1, -20, {}), Record6(1, -20, {})}), -10, kBglBadGroup, 1},
      {"airport records of size 0", kTypeAirport, Record6(3, 0, {}), 50, kBglBadGroup, 1},
      {"name list of DataSize 0 and size 0", kTypeNamelist, Record6(0x28, 0, {}), 0, kBglOk, 1},
  };
  for (const Row& row : rows) {
    GroupLayout group;
    group.Data = row.data;
    group.DataSize = row.dataSize;
    Loaded loaded = LoadGroups(row.type, {group});
    EXPECT_EQ(loaded.result, row.result) << row.what;
    EXPECT_EQ(loaded.Items(), row.items) << row.what;
  }
}

TEST(Guard, RecordHeaderCutByTheEndOfTheFileEndsTheLoop) {
  // DataSize promises more than the file holds; the headers run out first.
  for (uint32_t type : {kTypeMarkers, kTypeScenery, kTypeVOR}) {
    GroupLayout group =
        RecordGroup({type == kTypeScenery ? Record4(1, Pattern(4)) : Record6(1, Pattern(4))});
    group.Data.push_back(0x07);  // one byte of a next header
    group.DataSize = 0x7FFFFFFF;
    Loaded loaded = LoadGroups(type, {group});
    EXPECT_EQ(loaded.result, kBglBadGroup) << std::hex << type;
  }
}

TEST(Guard, RecordLargerThanTheFileFailsWithoutItsBuffer) {
  GroupLayout group = RecordGroup({Record6(1, 0x7FFFFFF0, Pattern(4))});
  group.DataSize = 0x7FFFFFFF;
  for (uint32_t type : {kTypeMarkers, kTypeAirport, kTypeVOR, kTypeNDB, kTypeNamelist}) {
    Loaded loaded = LoadGroups(type, {group});
    EXPECT_EQ(loaded.result, kBglBadGroup) << std::hex << type;
    EXPECT_EQ(loaded.Items(), 0u) << std::hex << type;
  }
}

// ---- Nesting ---------------------------------------------------------------------------------

// A chain of VOR records with ID 19, each holding the next as its one headed child.
std::vector<uint8_t> NestedVors(int depth) {
  RecordBytes record = WithFixedPart(20, 10);
  for (int i = 0; i < depth; ++i) record = WithFixedPart(19, 34).Child(record);
  return record.Bytes();
}

TEST(Guard, NestingIsBounded) {
  const int bound = TNewBGLItem::kMaxNesting;
  EXPECT_EQ(LoadGroups(kTypeVOR, {RecordGroup({NestedVors(bound)})}).result, 0);
  for (int depth : {bound + 1, 2000}) {
    Loaded loaded = LoadGroups(kTypeVOR, {RecordGroup({NestedVors(depth)})});
    EXPECT_EQ(loaded.result, kBglBadGroup) << depth;
    EXPECT_EQ(loaded.Items(), 0u) << depth;
  }
}

// ---- The chunk walk --------------------------------------------------------------------------

// A library file of one model whose data is mdl, as is.
Loaded LoadModel(const std::vector<uint8_t>& mdl) {
  return LoadBytes(LibraryFile({{NumberedGuid(1), 10, "", {}, mdl}}));
}

const TModelBGLItem& FirstModel(const Loaded& loaded) {
  return dynamic_cast<const TModelBGLItem&>(*loaded.Section().Groups.at(0)->Items.at(0));
}

TEST(Guard, HugeModelNameIsNotAllocated) {
  for (uint32_t size : {0xFFFFFFFFu, 0x80000000u, 1000u}) {
    MdlWriter mdl;
    mdl.BeginRiff("MDLX").ModelName("first").Chunk("MDLN", size, {'a', 'b', 'c'}).EndRiff();
    Loaded loaded = LoadModel(mdl.Take());
    ASSERT_EQ(loaded.result, 0) << size;
    // The name that reaches past the end is not taken; the walk stops there.
    EXPECT_EQ(FirstModel(loaded).ModelName, "first") << size;
  }
}

TEST(Guard, HugeFsxTextStopsAtTheEndOfTheFile) {
  MdlWriter mdl;
  mdl.BeginRiff("MDLX").BeginChunk("MDLD");
  mdl.Chunk("TEXT", 0xFFFFFFFF, Concat({TextureNameField("a.dds"), TextureNameField("b.dds")}));
  mdl.Raw({1, 2, 3});  // a short field at the end of the file is not a name
  Loaded loaded = LoadModel(mdl.Take());
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(test_support::Plain(FirstModel(loaded).Textures),
            (std::vector<std::string_view>{"a.dds", "b.dds"}));
}

TEST(Guard, HugeFs9CountStopsAtTheEndOfTheFile) {
  MdlWriter mdl;
  mdl.BeginRiff("MDL9").BeginChunk("EXTE").ChunkHeader("TEXT", 0);
  mdl.Writer().U16(0).U16(0xFFFF).U32(0);
  mdl.Writer().Zeros(16).FixedText("only.bmp", 64).Zeros(16);
  Loaded loaded = LoadModel(mdl.Take());
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(test_support::Plain(FirstModel(loaded).Textures),
            (std::vector<std::string_view>{"only.bmp"}));
}

TEST(Guard, SizesThatWouldWrapThirtyTwoBitCountsEndTheWalk) {
  // With 32-bit counts, 4 + 8 + 0xFFFFFFF4 wraps to 0 and the walk would start over forever.
  MdlWriter top;
  top.RiffHeader("MDLX", 0xFFFFFFFF).ChunkHeader("SKIP", 0xFFFFFFF4).ModelName("never");
  Loaded loaded = LoadModel(top.Take());
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(FirstModel(loaded).ModelName, "");

  // The same inside a container: 8 + 0xFFFFFFF8 wraps the container's count.
  MdlWriter inner;
  inner.RiffHeader("MDLX", 0xFFFFFFFF).ChunkHeader("MDLD", 0xFFFFFFFF);
  inner.ChunkHeader("SKIP", 0xFFFFFFF8).FsxText({"never.dds"});
  Loaded nested = LoadModel(inner.Take());
  ASSERT_EQ(nested.result, 0);
  EXPECT_TRUE(FirstModel(nested).Textures.empty());
}

TEST(Guard, ChunksOfSizeZeroCannotLoopForever) {
  // Every chunk of size 0 still moves the walk 8 bytes on: past all of them (the MDLD of size 0
  // takes the first of its own as its one sub-chunk, the top level the rest) to the name, and
  // then the end of the file ends it.
  MdlWriter mdl;
  mdl.RiffHeader("MDLX", 0xFFFFFFFF);
  for (int i = 0; i < 50; ++i) mdl.ChunkHeader("NULL", 0);
  mdl.ChunkHeader("MDLD", 0);
  for (int i = 0; i < 50; ++i) mdl.ChunkHeader("NULL", 0);
  mdl.ModelName("after");
  Loaded loaded = LoadModel(mdl.Take());
  ASSERT_EQ(loaded.result, 0);
  ASSERT_EQ(loaded.Items(), 1u);
  EXPECT_EQ(FirstModel(loaded).ModelVersion, 10);
  EXPECT_EQ(FirstModel(loaded).ModelName, "after");
  EXPECT_TRUE(FirstModel(loaded).Textures.empty());
}

// ---- Many objects pointing at the same bytes -------------------------------------------------

// The allowance's figure, worked out by hand for one file: 100 model entries that all point at one
// MDLX of 100 short names.
//   File: header 32 + zeros to the table at 56 + section entry 20 + group header 16 = 92, the
//   entries 100 x 24 = 2400, the model 12 (RIFF, size, form) + 8 (MDLD) + 8 (TEXT) + 6400 =
//   6428: 8920 bytes, an allowance of 32 x 8920 = 285,440 units plus the floor.
//   Charges: the group 96; each entry 128 + 24 (record, fixed part) + 2 x 8 (MDLD and TEXT
//   headers) + 100 x 32 (names below 16 bytes) = 3368, so the whole load 96 + 336,800 = 336,896.
//   Floor 51,456 pays for it exactly. Floor 51,455 leaves the last entry 3367 - 168 = 3199 for
//   its names: 99 of them. Floor 0 leaves 285,344 after the group: 84 whole entries (282,912),
//   the 85th 2432 - 168 = 2264 for 70 names, and the 86th 24 units, less than its record.
TEST(Guard, AllowanceOfAGivenFile) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("t" + std::to_string(i) + ".dds");
  MdlWriter mdl;
  mdl.BeginRiff("MDLX").BeginChunk("MDLD").FsxText(names).EndChunk().EndRiff();
  const GroupLayout group = SharedModelGroup(mdl.Take(), 100);

  const struct {
    int64_t floor;
    int32_t result;
    size_t records;
    size_t lastNames;  // the names of the last record made
  } rows[] = {
      {51456, kBglOk, 100, 100},
      {51455, kBglOk, 100, 99},
      {0, kBglBadGroup, 85, 70},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.floor);
    Loaded loaded = LoadGroups(kTypeModel, {group}, row.floor);
    ASSERT_EQ(loaded.fileSize, 8920u);
    EXPECT_EQ(loaded.result, row.result);
    const auto& items = loaded.Section().Groups.at(0)->Items;
    ASSERT_EQ(items.size(), row.records);
    for (size_t i = 0; i + 1 < items.size(); ++i) {
      EXPECT_EQ(dynamic_cast<const TModelBGLItem&>(*items[i]).Textures.size(), 100u) << i;
    }
    EXPECT_EQ(dynamic_cast<const TModelBGLItem&>(*items.back()).Textures.size(), row.lastNames);
  }
}

TEST(Guard, EntriesSharingOneModelKeepMemoryProportionalToTheFile) {
  // One model with many textures, and a group of entries that all point at it.
  std::vector<std::string> textures(400, std::string(60, 't'));
  const std::vector<uint8_t> mdl = SimpleModel(10, "shared", textures);
  Loaded loaded = LoadGroups(kTypeModel, {SharedModelGroup(mdl, 8000)}, kSmallFloor);
  EXPECT_EQ(loaded.result, kBglBadGroup);  // the allowance ran out: later records fail
  size_t kept = 0;
  for (const auto& item : loaded.Section().Groups[0]->Items) {
    kept += dynamic_cast<const TModelBGLItem&>(*item).Textures.size();
  }
  // Each 60-byte name costs 32 + 77 units.
  EXPECT_LE(kept * 109, 32 * loaded.fileSize + kSmallFloor);
  EXPECT_GE(kept, 400u);  // the first entries have all their names
  // Exactly: the model is 12 (RIFF) + 44 (MDLH) + 15 (MDLN) + 8 (MDLD) + 8 + 400 x 64 (TEXT) +
  // 128 (MATE) = 25,815 bytes, the file 92 + 8000 x 24 + 25,815 = 217,907: an allowance of
  // 32 x 217,907 + 1,048,576 = 8,021,600. The group takes 96; each entry 128 + 24 (record),
  // 5 x 8 (chunk headers) and 400 x 109 (names) = 43,792. 183 entries are whole (8,013,936),
  // which leaves 7,568; the 184th gets 7,568 - 152 - 32 = 7,384 for names: 67 of them (7,303),
  // and the 185th 81 units, less than its record.
  ASSERT_EQ(loaded.fileSize, 217907u);
  const auto& items = loaded.Section().Groups[0]->Items;
  ASSERT_EQ(items.size(), 184u);
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    EXPECT_EQ(dynamic_cast<const TModelBGLItem&>(*items[i]).Textures.size(), 400u) << i;
  }
  EXPECT_EQ(dynamic_cast<const TModelBGLItem&>(*items.back()).Textures.size(), 67u);
  EXPECT_EQ(kept, 183u * 400 + 67);
}

// The allowance bounds only what damaged files make: one MDLX of 9000 textures shared by 35 entries
// is a whole result of about 40 MB, far below the floor, and loads whole.
TEST(Guard, EntriesSharingOneModelLoadWholeBelowTheFloor) {
  std::vector<std::string> textures;
  for (int i = 0; i < 9000; ++i) textures.push_back("texture number " + std::to_string(i) + ".dds");
  const std::vector<uint8_t> mdl = SimpleModel(10, "shared", textures);
  for (uint32_t entries : {34u, 35u}) {
    SCOPED_TRACE(entries);
    Loaded loaded = LoadGroups(kTypeModel, {SharedModelGroup(mdl, entries)});
    ASSERT_EQ(loaded.result, kBglOk);
    ASSERT_EQ(loaded.Items(), entries);
    for (const auto& item : loaded.Section().Groups[0]->Items) {
      const auto& kept = dynamic_cast<const TModelBGLItem&>(*item).Textures;
      EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.end()), textures);
    }
  }
}

// A sound file packed with small records: 110,000 six-byte records in 660 KB load whole.
TEST(Guard, DenselyPackedValidFileLoadsWhole) {
  ByteWriter data;
  for (int i = 0; i < 110000; ++i) WriteRecord6(data, 1, 6, {});
  GroupLayout group;
  group.RecordCount = 110000;
  group.Data = data.Take();
  Loaded loaded = LoadGroups(kTypeMarkers, {group});
  EXPECT_EQ(loaded.result, kBglOk);
  EXPECT_EQ(loaded.Items(), 110000u);
}

TEST(Guard, SectionsSharingOneGroupTableStayProportionalToTheFile) {
  // Many sections that all point at one large group table of one-record groups.
  constexpr int kSections = 2000;
  constexpr int kGroups = 2000;
  ByteWriter out;
  WriteHeader(out, {.SectionCount = kSections});
  out.PadTo(kCompilerTableOffset);
  const uint32_t tableAt = kCompilerTableOffset + 20 * kSections;
  const uint32_t dataAt = tableAt + 16 * kGroups;
  for (int i = 0; i < kSections; ++i) {
    WriteSectionEntry(out, {kTypeMarkers, 1, kGroups, tableAt, 16 * kGroups});
  }
  for (int i = 0; i < kGroups; ++i) WriteGroupHeader(out, {0, 1, dataAt, 6});
  WriteRecord6(out, 1, 6, {});
  Loaded loaded = LoadBytes(out.Take(), kEveryKind, kSmallFloor);
  // The allowance runs out in a group table (-4) or in a group's records (-5).
  EXPECT_TRUE(loaded.result == kBglShortGroupTable || loaded.result == kBglBadGroup);
  // A group costs 96 units, a record 128.
  EXPECT_LE(loaded.AllGroups() * 96 + loaded.AllItems() * 128, 32 * loaded.fileSize + kSmallFloor);
  EXPECT_GT(loaded.AllGroups(), static_cast<size_t>(kGroups));
  // Exactly: the file is 56 + 2000 x 20 + 2000 x 16 + 6 = 72,062 bytes, an allowance of
  // 32 x 72,062 + 1,048,576 = 3,354,560. A section makes its 2000 groups (192,000) and then their
  // records (256,000): 7 sections whole (3,136,000) leave 218,560; the 8th makes its groups, which
  // leaves 26,560 for 207 records (26,496), and the 208th fails in its group's records.
  ASSERT_EQ(loaded.fileSize, 72062u);
  EXPECT_EQ(loaded.result, kBglBadGroup);
  EXPECT_EQ(loaded.bgl->Sections.size(), static_cast<size_t>(kSections));
  EXPECT_EQ(loaded.AllGroups(), 8u * kGroups);
  EXPECT_EQ(loaded.AllItems(), 7u * kGroups + 207);
}

// ---- Every prefix of a valid file ------------------------------------------------------------

TEST(Guard, EveryPrefixOfAValidFileLoadsCleanly) {
  const std::vector<uint8_t> whole = MultiKindFile();
  ASSERT_EQ(LoadBytes(whole).result, 0);
  const std::set<int32_t> codes = {0, -1, -2, -3, -4, -5};
  std::set<int32_t> seen;
  for (size_t length = 0; length < whole.size(); ++length) {
    std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
    const int32_t result = LoadBytes(prefix).result;
    EXPECT_TRUE(codes.count(result)) << "length " << length << " gave " << result;
    seen.insert(result);
  }
  EXPECT_EQ(seen, codes);  // the prefixes reach every stage of the load
}

TEST(Guard, EveryPrefixOfALibraryFileLoadsCleanly) {
  const std::vector<std::string> textures[] = {{"x.bmp", "y.bmp"}, {"z.dds"}};
  const std::vector<uint8_t> whole = LibraryFile(
      {{NumberedGuid(1), 9, "a", textures[0], {}}, {NumberedGuid(2), 10, "b", textures[1], {}}});
  const auto FieldEnd = [&whole](const std::string& name) {
    const auto at = std::search(whole.begin(), whole.end(), name.begin(), name.end());
    return static_cast<size_t>(at - whole.begin()) + 64;
  };
  // The result of a prefix by the first length that gives it: the marker is whole at 2 bytes; the
  // first byte of the section count (at 20) holds the count, 1; the section entry ends at 76. A
  // group header of which nothing is left reads as zeros, an empty group, while part of one is a
  // short table; once it is whole (at 92), the two entries are made whatever is left of them and
  // of their models, and the run counts as complete.
  const struct {
    size_t From;
    int32_t Result;
  } stages[] = {
      {0, kBglBadMarker}, {2, kBglBadSectionTable},  {21, kBglShortSectionTable},
      {76, kBglOk},       {77, kBglShortGroupTable}, {92, kBglOk},
  };
  size_t stage = 0;
  for (size_t length = 0; length <= whole.size(); ++length) {
    std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
    Loaded loaded = LoadBytes(prefix, {TBGLSectionKind::Model});
    EXPECT_LE(loaded.result, 0) << length;
    EXPECT_GE(loaded.result, -5) << length;
    if (stage + 1 < std::size(stages) && length == stages[stage + 1].From) ++stage;
    EXPECT_EQ(loaded.result, stages[stage].Result) << length;
    if (length >= 76 && loaded.result == kBglOk) {
      EXPECT_EQ(loaded.Items(), length < 92 ? 0u : 2u) << length;
    }
    if (length < 92) continue;
    // A model keeps each name whose 64-byte field the prefix holds whole.
    for (size_t model = 0; model < 2; ++model) {
      std::vector<std::string_view> kept;
      for (const std::string& name : textures[model]) {
        if (length >= FieldEnd(name)) kept.push_back(name);
      }
      const auto& item = dynamic_cast<const TModelBGLItem&>(*loaded.Group().Items.at(model));
      EXPECT_EQ(Plain(item.Textures), kept) << "model " << model << ", length " << length;
    }
  }
}

}  // namespace
}  // namespace tarnwick
