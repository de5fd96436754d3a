#include "bgl/airport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bgl/image.h"
#include "tests/support/load.h"
#include "tests/support/record_bytes.h"

namespace tarnwick {
namespace {

using fixture::AirportRecord;
using fixture::CountedListRecord;
using fixture::ListEntries;
using fixture::RecordBytes;
using fixture::WithFixedPart;
using test_support::ChildIds;
using test_support::RecordAt;

// Zero bytes in front of a record, so that it may run past the end of the file while its size
// still fits in the file.
std::vector<uint8_t> AfterPadding(size_t padding, const std::vector<uint8_t>& record) {
  std::vector<uint8_t> bytes(padding, 0);
  bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

TEST(AirportRecord, FixedPartAndChildrenFlagByRecordId) {
  constexpr int32_t kRest = -1;  // Size - 6
  struct Row {
    uint16_t id;
    int32_t fixedPart;
    bool allowsSubs;
  };
  const Row rows[] = {
      {3, 46, true},       {4, 46, true},       {5, 10, false},        {10, 10, false},
      {11, 18, false},     {14, 18, false},     {15, 2, false},        {16, 2, false},
      {17, 18, false},     {18, kRest, false},  {19, 34, true},        {20, 10, false},
      {21, 22, false},     {22, 18, false},     {23, kRest, false},    {25, kRest, false},
      {26, 2, true},       {28, 2, true},       {29, kRest, false},    {34, 22, true},
      {36, 26, true},      {38, 30, false},     {44, 14, true},        {45, 2, true},
      {47, 2, true},       {48, 6, true},       {49, kRest, false},    {50, 38, false},
      {51, kRest, true},   {55, 3, true},       {60, 50, true},        {0xF01A, 12, false},
      {0xF01C, 20, false}, {0xF022, 34, false}, {0xF02C, 16, false},   {0xF02D, 44, false},
      {0xF031, 8, false},  {0xF033, 4, false},  {0xF037, 8, false},    {0xF133, 4, false},
      {0xF137, 6, false},  {0xF233, 4, false},  {0x1234, kRest, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // A body as long as the fixed part (7 bytes for the Size - 6 rows) leaves no space for
    // children; byte 0 is 1 so that an ID-44 record has no optional entry.
    const int32_t fixedPart = row.fixedPart == kRest ? 7 : row.fixedPart;
    auto loaded =
        RecordAt<TAirportBGLItem>(WithFixedPart(row.id, static_cast<size_t>(fixedPart), 1));
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.record->DataSize, fixedPart);
    EXPECT_EQ(loaded.record->AllowsSubs, row.allowsSubs);
    EXPECT_EQ(loaded.record->ChildCount, 0);
    EXPECT_EQ(loaded.file.Position(), 6 + fixedPart);
  }
}

TEST(AirportRecord, ShortOrNegativeSizeGivesNoFixedPart) {
  for (int32_t size : {0, 3, -10, INT32_MIN}) {
    SCOPED_TRACE(size);
    auto loaded =
        RecordAt<TAirportBGLItem>(RecordBytes(0x1234).DeclareSize(size).AppendZeros(10).Bytes());
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.record->DataSize, 0);
    EXPECT_TRUE(loaded.record->Data.empty());
  }
  // An airport whose Size is far below its fixed part has no space for children, whatever the
  // arithmetic on the 32-bit minimum would give.
  auto airport = RecordAt<TAirportBGLItem>(AirportRecord({}).DeclareSize(INT32_MIN).Bytes());
  EXPECT_EQ(airport.result, 0);
  EXPECT_EQ(airport.record->DataSize, 46);
  EXPECT_EQ(airport.record->ChildCount, 0);
}

TEST(AirportRecord, AirportWithoutSpaceForChildrenReadsItsWholeFixedPart) {
  const fixture::AirportFields fields{.Longitude = 0x11223344, .Ident = 0xCAFE0};
  for (int32_t size : {52, 40}) {
    SCOPED_TRACE(size);
    auto bytes = AirportRecord(fields).DeclareSize(size).Bytes();
    auto loaded = RecordAt<TAirportBGLItem>(bytes);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.record->ChildCount, 0);
    EXPECT_EQ(test_support::Plain(loaded.record->Data), fixture::AirportFixedPart(fields));
    EXPECT_EQ(loaded.file.Position(), 52);
  }
}

TEST(AirportRecord, CountedLists) {
  struct Case {
    const char* name;
    RecordBytes record;
    int32_t result;
    std::vector<uint16_t> childIds;
  };
  std::vector<uint8_t> fixed34(22, 0);
  fixed34[0] = 5;  // a 16-bit count at 0 would read 0x0205
  fixed34[1] = 2;
  const Case cases[] = {
      {"26 count 0, no space", CountedListRecord(26, 0), 0, {}},
      {"26 count 0, space left", CountedListRecord(26, 0).AppendZeros(12), -6, {}},
      {"26 count 3", CountedListRecord(26, 3), 0, std::vector<uint16_t>(3, 0xF01A)},
      {"28 count 2", CountedListRecord(28, 2), 0, std::vector<uint16_t>(2, 0xF01C)},
      {"34 count from byte 1",
       RecordBytes(34).Append(fixed34).Append(ListEntries(2, 34)),
       0,
       {0xF022, 0xF022}},
      {"45", CountedListRecord(45, 1), 0, {0xF02D}},
      {"46", CountedListRecord(46, 1), 0, {0xF02D}},
      {"47", CountedListRecord(47, 2), 0, {0xF02D, 0xF02D}},
      {"26 entries past the space", CountedListRecord(26, 3).DeclareSize(40), -6,
       std::vector<uint16_t>(3, 0xF01A)},
      {"48 first list then second", CountedListRecord(48, 2, 1), 0, {0xF037, 0xF037, 0xF137}},
      {"55", CountedListRecord(55, 2), 0, {0xF037, 0xF037}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = RecordAt<TAirportBGLItem>(c.record);
    EXPECT_EQ(loaded.result, c.result);
    EXPECT_EQ(ChildIds(*loaded.record), c.childIds);
    EXPECT_EQ(loaded.record->ChildCount, static_cast<int32_t>(c.childIds.size()));
  }
}

TEST(AirportRecord, ListEntriesAreRecordsOfTheirEntrySize) {
  auto loaded = RecordAt<TAirportBGLItem>(CountedListRecord(26, 3));  // 6 + 2 + 3 x 12 = 44
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->Size, 44);
  ASSERT_EQ(loaded.record->ChildCount, 3);
  for (size_t i = 0; i < 3; ++i) {
    const TNewBGLItem& entry = *loaded.record->Children[i];
    EXPECT_EQ(entry.Size, 12);
    EXPECT_EQ(entry.DataSize, 12);
    EXPECT_FALSE(entry.AllowsSubs);
    EXPECT_EQ(test_support::Plain(entry.Data), std::vector<uint8_t>(12, uint8_t(i + 1)));
  }
}

TEST(AirportRecord, Id55CountIsUnalignedWord) {
  auto loaded = RecordAt<TAirportBGLItem>(
      RecordBytes(55).Append({0x05, 0x02, 0x01}).Append(ListEntries(258, 8)));
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->ChildCount, 258);
  EXPECT_EQ(loaded.file.Position(), 6 + 3 + 258 * 8);
}

TEST(AirportRecord, TrailingSkipOfIds48And55) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t at;  // where the record starts
    int32_t result;
    size_t children;
    int64_t position;
  };
  const Case cases[] = {
      // 6 + 6 + 8 + 4: one entry, then 4 bytes skipped.
      {"48 counts 1 and 0", CountedListRecord(48, 1).AppendZeros(4).Bytes(), 0, 0, 1, 24},
      // No entry: nothing skipped, the count stays 0.
      {"48 counts 0 and 0", CountedListRecord(48, 0).AppendZeros(4).Bytes(), 0, -6, 0, 12},
      // Entries need 34 bytes, the record declares 20: no skip back, the position stays after
      // the last entry.
      {"48 entries beyond its size", CountedListRecord(48, 2, 1).DeclareSize(20).Bytes(), 0, 0, 3,
       34},
      {"55 count 1", CountedListRecord(55, 1).AppendZeros(5).Bytes(), 0, 0, 1, 22},
      // Declares 60 bytes, but the file ends 3 bytes after the entry: the skip stops there.
      {"48 skip stops at the end of the file",
       AfterPadding(80, CountedListRecord(48, 1).AppendZeros(3).DeclareSize(60).Bytes()), 80, 0, 1,
       80 + 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = RecordAt<TAirportBGLItem>(c.bytes, c.at);
    EXPECT_EQ(loaded.result, c.result);
    EXPECT_EQ(loaded.record->Children.size(), c.children);
    EXPECT_EQ(loaded.file.Position(), c.position);
  }
}

TEST(AirportRecord, Id44OptionalEntryThenHeadedChildren) {
  std::vector<uint8_t> withEntry(14, 0);
  withEntry[0] = 2;
  std::vector<uint8_t> withoutEntry(14, 0);
  withoutEntry[0] = 3;

  auto both = RecordAt<TAirportBGLItem>(RecordBytes(44)
                                            .Append(withEntry)
                                            .Append(ListEntries(1, 16))
                                            .Child(WithFixedPart(5, 10))
                                            .Child(WithFixedPart(6, 10)));
  EXPECT_EQ(both.result, 0);
  EXPECT_EQ(ChildIds(*both.record), (std::vector<uint16_t>{0xF02C, 5, 6}));
  EXPECT_EQ(test_support::Plain(both.record->Children[0]->Data), std::vector<uint8_t>(16, 1));

  auto headedOnly =
      RecordAt<TAirportBGLItem>(RecordBytes(44).Append(withoutEntry).Child(WithFixedPart(5, 10)));
  EXPECT_EQ(headedOnly.result, 0);
  EXPECT_EQ(ChildIds(*headedOnly.record), (std::vector<uint16_t>{5}));

  // The entry alone fills the space, but a header is still read: at the end of the file that
  // fails the record.
  auto entryOnly =
      RecordAt<TAirportBGLItem>(RecordBytes(44).Append(withEntry).Append(ListEntries(1, 16)));
  EXPECT_EQ(entryOnly.result, -6);
  EXPECT_EQ(ChildIds(*entryOnly.record), (std::vector<uint16_t>{0xF02C}));
}

TEST(AirportRecord, Id51BodyIsAllFixedPart) {
  auto loaded = RecordAt<TAirportBGLItem>(RecordBytes(51).Append({0, 0, 3, 2, 1}).AppendZeros(20));
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->DataSize, 25);
  EXPECT_TRUE(loaded.record->AllowsSubs);
  EXPECT_EQ(loaded.record->ChildCount, 0);
  EXPECT_EQ(loaded.file.Position(), 31);
}

TEST(AirportRecord, HeadedChildSizeCountsInFullWhateverItReads) {
  auto exact = RecordAt<TAirportBGLItem>(AirportRecord({}).Child(WithFixedPart(5, 10)));
  EXPECT_EQ(exact.result, 0);
  ASSERT_EQ(exact.record->ChildCount, 1);
  EXPECT_EQ(exact.record->Children[0]->Size, 16);
  EXPECT_EQ(exact.record->Children[0]->DataSize, 10);

  // Child 5 declares 40 but reads 10: the next header follows those 10 bytes, while 40 counts.
  auto bytes = AirportRecord({})
                   .Child(WithFixedPart(5, 10).DeclareSize(40))
                   .Child(WithFixedPart(6, 10))
                   .DeclareSize(52 + 40 + 16)
                   .Bytes();
  const auto written = static_cast<int64_t>(bytes.size());
  bytes.resize(52 + 40 + 16, 0);  // the record's size must fit in the file
  auto declared = RecordAt<TAirportBGLItem>(bytes);
  EXPECT_EQ(declared.result, 0);
  EXPECT_EQ(ChildIds(*declared.record), (std::vector<uint16_t>{5, 6}));
  EXPECT_EQ(declared.record->Children[0]->Size, 40);
  EXPECT_EQ(declared.record->Children[0]->DataSize, 10);
  EXPECT_EQ(declared.file.Position(), written);
}

TEST(AirportRecord, UnknownChildIdTakesItsWholeBody) {
  auto loaded =
      RecordAt<TAirportBGLItem>(AirportRecord({}).Child(RecordBytes(23).Append(ListEntries(1, 7))));
  EXPECT_EQ(loaded.result, 0);
  ASSERT_EQ(loaded.record->ChildCount, 1);
  const TNewBGLItem& child = *loaded.record->Children[0];
  EXPECT_EQ(child.DataSize, 7);
  EXPECT_EQ(test_support::Plain(child.Data), std::vector<uint8_t>(7, 1));
  EXPECT_FALSE(child.AllowsSubs);
}

TEST(AirportRecord, NestedChildReadsItsOwnChildrenFirst) {
  auto loaded =
      RecordAt<TAirportBGLItem>(AirportRecord({})
                                    .Child(WithFixedPart(19, 34).Child(WithFixedPart(20, 10)))
                                    .Child(CountedListRecord(26, 2))
                                    .Child(WithFixedPart(5, 10)));
  EXPECT_EQ(loaded.result, 0);
  ASSERT_EQ(ChildIds(*loaded.record), (std::vector<uint16_t>{19, 26, 5}));
  EXPECT_EQ(ChildIds(*loaded.record->Children[0]), (std::vector<uint16_t>{20}));
  EXPECT_EQ(ChildIds(*loaded.record->Children[1]), (std::vector<uint16_t>{0xF01A, 0xF01A}));
  for (const auto& child : loaded.record->Children) {
    EXPECT_NE(dynamic_cast<TAirportBGLItem*>(child.get()), nullptr);
  }
}

TEST(AirportRecord, ChildrenThatDoNotFillTheSpaceExactlyFail) {
  struct Case {
    const char* name;
    RecordBytes record;
    size_t keptChildren;
  };
  const Case cases[] = {
      // The space is 10, the one child claims 16.
      {"child runs past the space", AirportRecord({}).Child(WithFixedPart(5, 10)).DeclareSize(62),
       1},
      // The second child fails (count 0 with space left): the first one stays.
      {"failed list child",
       AirportRecord({}).Child(WithFixedPart(5, 10)).Child(CountedListRecord(26, 0).AppendZeros(4)),
       1},
      // The second child claims more than the file holds; the loop stops there, so the third,
      // whole, child is not read.
      {"failed child ends the loop",
       AirportRecord({})
           .Child(WithFixedPart(5, 10))
           .Child(RecordBytes(5).DeclareSize(100000))
           .Child(WithFixedPart(6, 10)),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = RecordAt<TAirportBGLItem>(c.record);
    EXPECT_EQ(loaded.result, -6);
    EXPECT_EQ(loaded.record->Children.size(), c.keptChildren);
    EXPECT_EQ(loaded.record->ChildCount, static_cast<int32_t>(c.keptChildren));
  }
}

// --- Guards against damaged files ---

TEST(AirportRecordGuard, HeaderCutShortByTheEndOfTheFileFailsTheRecord) {
  for (size_t left : {0u, 3u, 5u}) {
    SCOPED_TRACE(left);
    // An airport declaring 16 bytes of children, in a file that ends `left` bytes after its
    // fixed part.
    auto record = AirportRecord({}).AppendZeros(left).DeclareSize(52 + 16).Bytes();
    auto loaded = RecordAt<TAirportBGLItem>(AfterPadding(16, record), 16);
    EXPECT_EQ(loaded.result, -6);
    EXPECT_EQ(loaded.record->ChildCount, 0);
  }
}

TEST(AirportRecordGuard, ChildSizeOfZeroOrLessFailsTheRecord) {
  for (int32_t size : {0, -1, -16, INT32_MIN}) {
    SCOPED_TRACE(size);
    // First and later child; the space would hold both.
    auto first = RecordAt<TAirportBGLItem>(AirportRecord({})
                                               .Child(WithFixedPart(5, 10).DeclareSize(size))
                                               .AppendZeros(32)
                                               .DeclareSize(52 + 48));
    EXPECT_EQ(first.result, -6);
    EXPECT_EQ(first.record->ChildCount, 0);

    auto later = RecordAt<TAirportBGLItem>(AirportRecord({})
                                               .Child(WithFixedPart(5, 10))
                                               .Child(WithFixedPart(5, 10).DeclareSize(size))
                                               .AppendZeros(32)
                                               .DeclareSize(52 + 64));
    EXPECT_EQ(later.result, -6);
    EXPECT_EQ(later.record->ChildCount, 1);
  }
}

// A chain of `levels` nested id-4 records with an id-5 record inside the innermost one.
RecordBytes Chain(int levels) {
  RecordBytes inner = WithFixedPart(5, 10);
  for (int i = 0; i < levels; ++i) inner = WithFixedPart(4, 46).Child(inner);
  return inner;
}

TEST(AirportRecordGuard, NestingBeyondTheBoundFails) {
  // The outermost record has nesting 0, so kMaxNesting + 1 records in all reach the bound.
  auto deepest = RecordAt<TAirportBGLItem>(Chain(TNewBGLItem::kMaxNesting));
  EXPECT_EQ(deepest.result, 0);

  auto tooDeep = RecordAt<TAirportBGLItem>(Chain(TNewBGLItem::kMaxNesting + 1));
  EXPECT_EQ(tooDeep.result, -6);

  // An ID-26 record at the bound cannot make its entries.
  RecordBytes list = CountedListRecord(26, 1);
  for (int i = 0; i < TNewBGLItem::kMaxNesting; ++i) list = WithFixedPart(4, 46).Child(list);
  EXPECT_EQ(RecordAt<TAirportBGLItem>(list).result, -6);
}

TEST(AirportRecordGuard, EntriesBeyondTheEndOfTheFileCostOneRecordPerList) {
  // An ID-48 record whose counts (65535 each) run far past the end of a 16-byte file: each list
  // makes one zero-filled entry beyond the end, and the record stands.
  auto tiny = CountedListRecord(48, 0).Bytes();
  fixture::PatchU16(tiny, 6 + 2, 0xFFFF);
  fixture::PatchU16(tiny, 6 + 4, 0xFFFF);
  fixture::PatchU32(tiny, 2, 16);
  auto loaded48 = RecordAt<TAirportBGLItem>(AfterPadding(4, tiny), 4);
  EXPECT_EQ(loaded48.result, 0);
  EXPECT_EQ(ChildIds(*loaded48.record), (std::vector<uint16_t>{0xF037, 0xF137}));
  EXPECT_EQ(test_support::Plain(loaded48.record->Children[0]->Data), std::vector<uint8_t>(8, 0));

  // An ID-26 record whose size covers all 65535 entries, in a file that ends after 10 of them
  // and half of the 11th: the entries the file holds are made, then one beyond the end, and the
  // others still count, so the record stands as if all had been made.
  const int32_t size = 6 + 2 + 65535 * 12;
  auto cut = CountedListRecord(26, 10).AppendZeros(6).Bytes();
  fixture::PatchU32(cut, 2, static_cast<uint32_t>(size));
  fixture::PatchU16(cut, 6, 0xFFFF);
  auto loaded26 = RecordAt<TAirportBGLItem>(AfterPadding(static_cast<size_t>(size), cut),
                                            static_cast<size_t>(size));
  EXPECT_EQ(loaded26.result, 0);
  ASSERT_EQ(loaded26.record->ChildCount, 12);
  EXPECT_EQ(test_support::Plain(loaded26.record->Children[9]->Data), std::vector<uint8_t>(12, 10));
  EXPECT_EQ(test_support::Plain(loaded26.record->Children[10]->Data), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(test_support::Plain(loaded26.record->Children[11]->Data), std::vector<uint8_t>(12, 0));
}

TEST(AirportRecord, FreesADeepWideTree) {
  // Levels down to the nesting bound, each with a counted list beside the next level; built and
  // freed whole (the sanitizer build checks that every node is released once).
  constexpr int kLevels = TNewBGLItem::kMaxNesting - 1;
  RecordBytes tree = CountedListRecord(28, 50);
  for (int i = 0; i < kLevels; ++i) {
    tree = WithFixedPart(4, 46).Child(CountedListRecord(26, 20)).Child(tree);
  }
  auto loaded = RecordAt<TAirportBGLItem>(tree);
  ASSERT_EQ(loaded.result, 0);
  std::function<size_t(const TNewBGLItem&)> count = [&](const TNewBGLItem& node) {
    size_t n = 1;
    for (const auto& child : node.Children) n += count(*child);
    return n;
  };
  EXPECT_EQ(count(*loaded.record), size_t{kLevels} * (1 + 1 + 20) + 1 + 50);
  loaded.record.reset();
}

}  // namespace
}  // namespace tarnwick
