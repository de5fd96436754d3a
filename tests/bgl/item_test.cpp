/*
 * Checks the byte image and single records without loading a whole file. A test hands bytes to an
 * image, seeks, and has `TNewBGLItem::Make` build one record from that position; the image, the
 * result code and the record come back together, so the fixed part and the position left behind
 * can be checked. The image's position moves on with each read and its allowance shrinks with each
 * successful spend, so the order of calls within a test is part of what it expects.
 */
#include "bgl/item.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bgl/image.h"
#include "bgl/opaque.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/virtual_slot.h"

namespace tarnwick {
namespace {

using fixture::Pattern;

// ---- The memory image and field reads --------------------------------------------------------

TEST(BglImage, ReadDeliversWhatIsLeftAndNothingPastTheEnd) {
  // `Pattern(n)` holds the bytes 1 to n, so a value read also tells its position: 4 stood at
  // offset 3.
  BglImage file(Pattern(5));
  uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(file.Read(buffer, 3), 3);
  EXPECT_EQ(file.Read(buffer, 8), 2);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[1], 5);
  EXPECT_EQ(buffer[2], 3);  // left from the first read
  EXPECT_EQ(file.Read(buffer, 8), 0);
  EXPECT_EQ(file.Seek(100, SeekFrom::Begin), 100);  // beyond the end, as on a file
  EXPECT_EQ(file.Read(buffer, 1), 0);
  // A negative target is refused and the position stays at 100, unlike a target past the end,
  // which is accepted.
  EXPECT_EQ(file.Seek(-1, SeekFrom::Begin), -1);
  EXPECT_EQ(file.Position(), 100);
}

TEST(BglImage, FieldKeepsTheBytesThatWereNotDelivered) {
  BglImage file({0x11, 0x22});
  uint32_t value = 0xAABBCCDD;
  EXPECT_EQ(ReadField(file, value), 2);
  // Fields are little-endian: 0x11 and 0x22 replace the two low bytes, and 0xAABB stays above
  // them.
  EXPECT_EQ(value, 0xAABB2211u);
  int16_t signedValue = -1;
  EXPECT_EQ(ReadField(file, signedValue), 0);
  EXPECT_EQ(signedValue, -1);
}

// A file's allowance is 32 units for each of its bytes plus a floor of 256 MiB.
TEST(BglImage, SpendDrawsOnAnAllowanceProportionalToTheImage) {
  EXPECT_EQ(BglImage(std::vector<uint8_t>(1000)).Allowance(), 32000 + 268435456);
  EXPECT_EQ(BglImage().Allowance(), 268435456);
  // The second argument replaces the default floor: 32 x 1000 + 500 = 32,500.
  BglImage file(std::vector<uint8_t>(1000), 500);
  EXPECT_EQ(file.Allowance(), 32500);
  EXPECT_TRUE(file.Spend(32490));
  EXPECT_EQ(file.Unspent(), 10);
  // A refused spend takes nothing, so the 10 units are still there for the next call.
  EXPECT_FALSE(file.Spend(11));
  EXPECT_TRUE(file.Spend(10));
  EXPECT_FALSE(file.Spend(1));
  // A negative amount is refused too, even with the whole floor unspent; otherwise it could raise
  // the allowance.
  EXPECT_FALSE(BglImage().Spend(-1));
}

// ---- The creation sequence -------------------------------------------------------------------

struct Made {
  // Kept beside the record so that a test can check where the making stopped, or read on from
  // there.
  BglImage file;
  int32_t result = 12345;  // any preset; only the Model class reads it
  std::unique_ptr<TNewBGLItem> record;
};

// The record made at position at of bytes.
template <class T>
Made MakeFrom(std::vector<uint8_t> bytes, uint16_t id, int32_t size, int nesting = 0,
              int64_t at = 0) {
  Made made;
  made.file = BglImage(std::move(bytes));
  // Must come before `Make`, which reads the fixed part from the current position. The ID and size
  // are passed in as if a header had just been read, so `bytes` holds no header.
  made.file.Seek(at, SeekFrom::Begin);
  made.record = TNewBGLItem::Make<T>(made.file, id, size, made.result, nesting);
  return made;
}

using Maker = std::function<Made(std::vector<uint8_t>, uint16_t, int32_t)>;

// Hides the record type behind one call signature, so that a plain loop can run the same rows over
// different classes.
struct OpaqueClass {
  const char* name;
  Maker make;
};

template <class T>
OpaqueClass Class(const char* name) {
  // The signature has no room for nesting and position, so both take their default of 0.
  return {name, [](std::vector<uint8_t> bytes, uint16_t id, int32_t size) {
            return MakeFrom<T>(std::move(bytes), id, size);
          }};
}

std::vector<OpaqueClass> SixByteHeaderClasses() {
  return {Class<TMarkersBGLItem>("Markers"), Class<TBoundaryBGLItem>("Boundary"),
          Class<TWaypointBGLItem>("Waypoint"), Class<TGeopolBGLItem>("Geopol"),
          Class<TUnknownBGLItem>("Unknown")};
}

TEST(OpaqueRecord, FixedPartIsSizeMinusSixAndNeverNegative) {
  struct Row {
    int32_t size;
    int32_t dataSize;
  };
  // Size 16 less the 6 header bytes gives 10; size 3 would give -3 and is held at 0.
  const std::vector<Row> rows = {{16, 10}, {7, 1}, {6, 0}, {3, 0}, {0, 0}, {-10, 0}};
  for (const OpaqueClass& cls : SixByteHeaderClasses()) {
    for (const Row& row : rows) {
      Made made = cls.make(Pattern(40), 7, row.size);
      SCOPED_TRACE(std::string(cls.name) + " size " + std::to_string(row.size));
      EXPECT_EQ(made.result, 0);
      EXPECT_EQ(made.record->ID, 7);
      // `Size` keeps the value given, even -10; only `DataSize` is held at 0.
      EXPECT_EQ(made.record->Size, row.size);
      EXPECT_EQ(made.record->DataSize, row.dataSize);
      EXPECT_EQ(test_support::Plain(made.record->Data), Pattern(static_cast<size_t>(row.dataSize)));
      EXPECT_EQ(made.file.Position(), row.dataSize);
      EXPECT_FALSE(made.record->AllowsSubs);
      EXPECT_EQ(made.record->ChildCount, 0);
    }
  }
}

TEST(OpaqueRecord, FixedPartCutByTheEndOfTheFileKeepsZeros) {
  // Size 16 asks for 10 bytes at offset 14 of 20: six are there and four stay zero. Running past
  // the end is no failure as long as the size itself doesn't exceed the whole image.
  Made made = MakeFrom<TMarkersBGLItem>(Pattern(20), 3, 16, 0, 14);
  EXPECT_EQ(made.result, 0);
  EXPECT_EQ(test_support::Plain(made.record->Data),
            (std::vector<uint8_t>{15, 16, 17, 18, 19, 20, 0, 0, 0, 0}));
  // Wholly past the end: made, all zero.
  Made past = MakeFrom<TGeopolBGLItem>(Pattern(20), 3, 10, 0, 20);
  EXPECT_EQ(past.result, 0);
  EXPECT_EQ(test_support::Plain(past.record->Data), std::vector<uint8_t>(4, 0));
}

TEST(SceneryRecord, FixedPartIsSizeMinusFour) {
  struct Row {
    int32_t size;
    int32_t dataSize;
  };
  for (const Row& row : std::vector<Row>{{4, 0}, {5, 1}, {14, 10}, {0, 0}, {-3, 0}}) {
    Made made = MakeFrom<TSceneryBGLItem>(Pattern(20), 0x0B, row.size);
    EXPECT_EQ(made.result, 0) << row.size;
    EXPECT_EQ(made.record->DataSize, row.dataSize) << row.size;
    EXPECT_EQ(test_support::Plain(made.record->Data), Pattern(static_cast<size_t>(row.dataSize)))
        << row.size;
  }
}

TEST(ExclusionRecord, ReadsExactlyTwentyBytes) {
  // No header is taken off here: size 20 gives 20 bytes of data.
  Made made = MakeFrom<TExclusionBGLItem>(Pattern(30), 0xF000, 20);
  EXPECT_EQ(made.result, 0);
  EXPECT_EQ(made.record->DataSize, 20);
  EXPECT_EQ(test_support::Plain(made.record->Data), Pattern(20));
  EXPECT_EQ(made.file.Position(), 20);
}

TEST(CreationSequence, RecordLargerThanTheFileFailsWithoutItsBuffer) {
  Made made = MakeFrom<TMarkersBGLItem>(Pattern(100), 3, 0x7FFFFFFF);
  EXPECT_EQ(made.result, -6);
  // The record exists even after a failure, but with no buffer, so the size was refused before
  // anything was allocated for it.
  EXPECT_EQ(made.record->DataSize, 0);
  EXPECT_TRUE(made.record->Data.empty());
  EXPECT_EQ(MakeFrom<TMarkersBGLItem>(Pattern(100), 3, 100).result, 0);
  // The full size is compared with the image, not the fixed part: 101 - 6 = 95 bytes would fit
  // into 100, yet it fails.
  EXPECT_EQ(MakeFrom<TMarkersBGLItem>(Pattern(100), 3, 101).result, -6);
}

TEST(CreationSequence, NestingBeyondTheBoundFails) {
  // The bound itself is still allowed. Size 8 fits the 10 bytes, so nesting alone decides both
  // results.
  EXPECT_EQ(MakeFrom<TMarkersBGLItem>(Pattern(10), 3, 8, TNewBGLItem::kMaxNesting).result, 0);
  EXPECT_EQ(MakeFrom<TMarkersBGLItem>(Pattern(10), 3, 8, TNewBGLItem::kMaxNesting + 1).result, -6);
}

// ---- AllocData and ReadChildHeader -----------------------------------------------------------

TEST(AllocData, FreshZeroBufferOrNothingForNegativeCounts) {
  Made made = MakeFrom<TMarkersBGLItem>(Pattern(10), 3, 10);
  TNewBGLItem& record = *made.record;
  ASSERT_EQ(record.DataSize, 4);
  // A negative count leaves both the buffer and `DataSize` as they were, whereas 0 below empties
  // them.
  record.AllocData(-1);
  EXPECT_EQ(record.DataSize, 4);
  EXPECT_EQ(test_support::Plain(record.Data), Pattern(4));
  // The new buffer takes over none of the old bytes 1, 2, 3.
  record.AllocData(3);
  EXPECT_EQ(record.DataSize, 3);
  EXPECT_EQ(test_support::Plain(record.Data), std::vector<uint8_t>(3, 0));
  record.AllocData(0);
  EXPECT_EQ(record.DataSize, 0);
  EXPECT_TRUE(record.Data.empty());
}

// The record classes' virtual operations keep their slots, one after another behind the
// destructor's, in this order.
TEST(TNewBGLItemSlots, VirtualOperationsKeepTheirOrder) {
  using test_support::VirtualSlot;
  const std::ptrdiff_t first = VirtualSlot(&TNewBGLItem::SetupData);
  EXPECT_EQ(VirtualSlot(&TNewBGLItem::ReadData), first + 1);
  EXPECT_EQ(VirtualSlot(&TNewBGLItem::RenderChildren), first + 2);
  EXPECT_EQ(VirtualSlot(&TNewBGLItem::ReadChildren), first + 3);
  EXPECT_EQ(VirtualSlot(&TNewBGLItem::PreRender), first + 4);
  EXPECT_EQ(VirtualSlot(&TNewBGLItem::RenderOpen), first + 5);
  EXPECT_EQ(VirtualSlot(&TNewBGLItem::RenderClose), first + 6);
  // Two entries is the Itanium C++ ABI's layout for a virtual destructor; the checks above are
  // relative to `first` and don't depend on that number.
  EXPECT_EQ(first, 2);  // the destructor's two entries come first
}

TEST(ReadChildHeader, KeepsDestinationsWhereNothingIsDelivered) {
  // Size 0 gives the record no fixed part, so the position stays at 0 and the first header read
  // starts at 0x13.
  Made made = MakeFrom<TMarkersBGLItem>({0x13, 0x00, 0x28, 0x00, 0x00, 0x00, 0x99}, 3, 0);
  uint16_t id = 0;
  int32_t size = 0;
  EXPECT_EQ(made.record->ReadChildHeader(made.file, id, size), 0);
  EXPECT_EQ(id, 0x13);
  EXPECT_EQ(size, 0x28);
  // One byte left: the low byte of the ID is replaced, the size keeps its value.
  EXPECT_EQ(made.record->ReadChildHeader(made.file, id, size), 0);
  EXPECT_EQ(id, 0x99);
  EXPECT_EQ(size, 0x28);
  // With nothing left the call still returns 0, so its result doesn't tell a caller that the bytes
  // ran out.
  EXPECT_EQ(made.record->ReadChildHeader(made.file, id, size), 0);
  EXPECT_EQ(id, 0x99);
  EXPECT_EQ(size, 0x28);
}

}  // namespace
}  // namespace tarnwick
