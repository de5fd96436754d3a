/*
 * Checks how TVORBGLItem and TNDBBGLItem, loaded through RecordAt from bytes the tests assemble,
 * size their fixed part by record id and then read child records from the space left. A record is
 * a 6-byte header, a fixed part and then its children, so WithFixedPart(19, 34) takes 40 bytes and
 * leaves no space until a child is added or a larger size declared. Result 0 means the record was
 * read, -6 that it or a record nested in it failed. The guard tests use sizes and nesting that a
 * damaged file could hold.
 */
#include "bgl/navaid.h"

#include <gtest/gtest.h>

#include <vector>

#include "bgl/image.h"
#include "tests/support/load.h"
#include "tests/support/record_bytes.h"

namespace tarnwick {
namespace {

using fixture::RecordBytes;
using fixture::WithFixedPart;
using test_support::ChildIds;
using test_support::RecordAt;

TEST(VorRecord, FixedPartAndChildrenFlagByRecordId) {
  // Marks ids that have no size of their own: the whole body is the fixed part, so DataSize
  // follows the declared size.
  constexpr int32_t kRest = -1;  // Size - 6
  struct Row {
    uint16_t id;
    int32_t fixedPart;
    bool allowsSubs;
  };
  // Ids 19, 20 and 23 stand in both tables with different outcomes: 20 is fixed at 10 bytes in a
  // VOR record but takes its whole body in an NDB one, and children are allowed under 19 in the
  // first and under 23 in the second.
  const Row vorRows[] = {{19, 34, true},        {20, 10, false},    {21, 22, false},
                         {22, 18, false},       {23, kRest, false}, {3, kRest, false},
                         {0xF01A, kRest, false}};
  const Row ndbRows[] = {{23, 34, true}, {19, kRest, false}, {20, kRest, false}};
  auto check = [](const auto& loaded, const Row& row, int32_t fixedPart) {
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.record->DataSize, fixedPart);
    EXPECT_EQ(loaded.record->AllowsSubs, row.allowsSubs);
    EXPECT_EQ(loaded.record->ChildCount, 0);
  };
  for (const Row& row : vorRows) {
    SCOPED_TRACE(row.id);
    // 7 matches none of the fixed sizes in the tables, so a DataSize of 7 must come from the
    // declared size, 13 - 6.
    const int32_t fixedPart = row.fixedPart == kRest ? 7 : row.fixedPart;
    check(RecordAt<TVORBGLItem>(WithFixedPart(row.id, size_t(fixedPart))), row, fixedPart);
  }
  for (const Row& row : ndbRows) {
    SCOPED_TRACE(row.id);
    const int32_t fixedPart = row.fixedPart == kRest ? 7 : row.fixedPart;
    check(RecordAt<TNDBBGLItem>(WithFixedPart(row.id, size_t(fixedPart))), row, fixedPart);
  }
  // A negative size leaves the fixed part empty.
  auto negative = RecordAt<TVORBGLItem>(RecordBytes(20).DeclareSize(-4).AppendZeros(4));
  // The 10 comes from id 20 alone; the declared -4 does not change it.
  EXPECT_EQ(negative.record->DataSize, 10);
  // Here the size is the rest, INT32_MIN - 6, which does not fit in 32 bits: wrapped, it would be
  // 2147483642. The record must report 0 instead.
  auto negativeRest = RecordAt<TNDBBGLItem>(RecordBytes(20).DeclareSize(INT32_MIN).AppendZeros(4));
  EXPECT_EQ(negativeRest.record->DataSize, 0);
}

TEST(VorRecord, HeadedChildren) {
  struct Case {
    const char* name;
    RecordBytes record;
    int32_t result;
    std::vector<uint16_t> childIds;
  };
  const Case cases[] = {
      {"no space", WithFixedPart(19, 34), 0, {}},
      {"one child", WithFixedPart(19, 34).Child(WithFixedPart(20, 10)), 0, {20}},
      {"three children",
       WithFixedPart(19, 34)
           .Child(WithFixedPart(20, 10))
           .Child(WithFixedPart(21, 22))
           .Child(WithFixedPart(22, 18)),
       0,
       {20, 21, 22}},
      // Space 10, child of 16: it runs past the space and is accepted.
      {"child past the space",
       WithFixedPart(19, 34).Child(WithFixedPart(20, 10)).DeclareSize(50).AppendZeros(16),
       0,
       {20}},
      // Space 40, children of 16 each: the loop stops at 48 and accepts it.
      {"children past the space",
       WithFixedPart(19, 34)
           .Child(WithFixedPart(20, 10))
           .Child(WithFixedPart(20, 10))
           .Child(WithFixedPart(20, 10))
           .DeclareSize(80),
       0,
       {20, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = RecordAt<TVORBGLItem>(c.record);
    EXPECT_EQ(loaded.result, c.result);
    EXPECT_EQ(ChildIds(*loaded.record), c.childIds);
    // ChildCount is kept apart from Children, so both are compared with the expected ids.
    EXPECT_EQ(loaded.record->ChildCount, static_cast<int32_t>(c.childIds.size()));
  }
}

TEST(VorRecord, ChildPastTheSpaceLeavesThePositionAfterIt) {
  auto loaded = RecordAt<TVORBGLItem>(
      WithFixedPart(19, 34).Child(WithFixedPart(20, 10)).DeclareSize(50).AppendZeros(16));
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->Children[0]->DataSize, 10);
  // The child starts at 40 and ends at 56, although the record declares its own end at 50. The
  // position follows what was read and is not pulled back to the declared end.
  EXPECT_EQ(loaded.file.Position(), 40 + 16);
}

TEST(VorRecord, NestedChildrenAreVorRecordsReadDepthFirst) {
  // The first child spans 40 + 28 = 68 bytes with its own child inside. Id 20 is found as the
  // second child only if reading resumes after that whole span.
  auto loaded = RecordAt<TVORBGLItem>(WithFixedPart(19, 34)
                                          .Child(WithFixedPart(19, 34).Child(WithFixedPart(21, 22)))
                                          .Child(WithFixedPart(20, 10)));
  EXPECT_EQ(loaded.result, 0);
  // Fatal on a mismatch, because the lines below index into Children.
  ASSERT_EQ(ChildIds(*loaded.record), (std::vector<uint16_t>{19, 20}));
  EXPECT_EQ(ChildIds(*loaded.record->Children[0]), (std::vector<uint16_t>{21}));
  EXPECT_NE(dynamic_cast<TVORBGLItem*>(loaded.record->Children[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<TVORBGLItem*>(loaded.record->Children[0]->Children[0].get()), nullptr);
}

TEST(NdbRecord, ChildrenAreNdbRecordsSizedByTheirBody) {
  // Under a VOR record, id 20 would take 10 bytes and id 19 would take 34. Bodies of 7 and 5 show
  // that the children are sized by the NDB rules.
  auto loaded =
      RecordAt<TNDBBGLItem>(WithFixedPart(23, 34)
                                .Child(WithFixedPart(20, 7))
                                .Child(WithFixedPart(19, 5))
                                .Child(WithFixedPart(23, 34).Child(WithFixedPart(22, 3))));
  EXPECT_EQ(loaded.result, 0);
  ASSERT_EQ(ChildIds(*loaded.record), (std::vector<uint16_t>{20, 19, 23}));
  EXPECT_EQ(loaded.record->Children[0]->DataSize, 7);
  EXPECT_EQ(loaded.record->Children[1]->DataSize, 5);
  EXPECT_FALSE(loaded.record->Children[1]->AllowsSubs);
  EXPECT_EQ(ChildIds(*loaded.record->Children[2]), (std::vector<uint16_t>{22}));
  for (const auto& child : loaded.record->Children) {
    EXPECT_NE(dynamic_cast<TNDBBGLItem*>(child.get()), nullptr);
  }
}

TEST(VorRecord, FailedChildFailsTheRecordAndKeepsEarlierChildren) {
  // The second child claims more bytes than the file holds; the loop stops there, so the third,
  // whole, child is not read.
  auto loaded = RecordAt<TVORBGLItem>(WithFixedPart(19, 34)
                                          .Child(WithFixedPart(20, 10))
                                          .Child(RecordBytes(20).DeclareSize(100000))
                                          .Child(WithFixedPart(21, 22))
                                          .DeclareSize(40 + 16 + 6 + 28));
  // The failure reaches the parent's result, yet the child read before it stays in Children and is
  // counted.
  EXPECT_EQ(loaded.result, -6);
  EXPECT_EQ(ChildIds(*loaded.record), (std::vector<uint16_t>{20}));
  EXPECT_EQ(loaded.record->ChildCount, 1);
}

// --- Guards against damaged files ---

TEST(VorRecordGuard, HeaderCutShortByTheEndOfTheFileFailsTheRecord) {
  // A child header needs 6 bytes, so 5 is the longest remainder that still cuts it short.
  for (size_t left : {0u, 2u, 5u}) {
    SCOPED_TRACE(left);
    std::vector<uint8_t> bytes(20, 0);  // room in front, so the size fits in the file
    // The declared 56 promises 16 bytes of child space, of which the file holds only 0, 2 or 5.
    // With the 20 bytes in front the file is 60 to 65 bytes long, so the size alone does not
    // exceed it.
    const auto record = WithFixedPart(19, 34).AppendZeros(left).DeclareSize(40 + 16).Bytes();
    bytes.insert(bytes.end(), record.begin(), record.end());
    auto vor = RecordAt<TVORBGLItem>(bytes, 20);
    EXPECT_EQ(vor.result, -6);
    EXPECT_EQ(vor.record->ChildCount, 0);
    // The id is the first field of the record at offset 20. Changing it from 19 to 23 makes the
    // same bytes an NDB record that reads children.
    fixture::PatchU16(bytes, 20, 23);
    EXPECT_EQ(RecordAt<TNDBBGLItem>(bytes, 20).result, -6);
  }
}

TEST(VorRecordGuard, ChildSizeOfZeroOrLessFailsTheRecord) {
  // A child of size 0 would never move the loop through the space, and a negative one would move
  // it backwards.
  for (int32_t size : {0, -6, INT32_MIN}) {
    SCOPED_TRACE(size);
    auto first = RecordAt<TVORBGLItem>(WithFixedPart(19, 34)
                                           .Child(WithFixedPart(20, 10).DeclareSize(size))
                                           .AppendZeros(32)
                                           .DeclareSize(40 + 48));
    EXPECT_EQ(first.result, -6);
    EXPECT_EQ(first.record->ChildCount, 0);

    // The same bad size behind a good child: 16 + 16 + 32 bytes fill the declared space of 64, and
    // the count stays at the one child already read.
    auto later = RecordAt<TNDBBGLItem>(WithFixedPart(23, 34)
                                           .Child(WithFixedPart(20, 10))
                                           .Child(WithFixedPart(20, 10).DeclareSize(size))
                                           .AppendZeros(32)
                                           .DeclareSize(40 + 64));
    EXPECT_EQ(later.result, -6);
    EXPECT_EQ(later.record->ChildCount, 1);
  }
}

TEST(VorRecordGuard, NestingBeyondTheBoundFails) {
  // Wraps a childless record in the given number of parents, so the innermost record lies that
  // many levels below the outermost.
  auto chain = [](uint16_t id, int levels) {
    RecordBytes inner = WithFixedPart(20, 10);
    for (int i = 0; i < levels; ++i) inner = WithFixedPart(id, 34).Child(inner);
    return inner;
  };
  // The bound is inclusive: kMaxNesting levels below the outermost record still load, and one more
  // fails, with the failure carried up to the outermost result.
  EXPECT_EQ(RecordAt<TVORBGLItem>(chain(19, TNewBGLItem::kMaxNesting)).result, 0);
  EXPECT_EQ(RecordAt<TVORBGLItem>(chain(19, TNewBGLItem::kMaxNesting + 1)).result, -6);
  EXPECT_EQ(RecordAt<TNDBBGLItem>(chain(23, TNewBGLItem::kMaxNesting)).result, 0);
  EXPECT_EQ(RecordAt<TNDBBGLItem>(chain(23, TNewBGLItem::kMaxNesting + 1)).result, -6);
}

}  // namespace
}  // namespace tarnwick
