#include "bgl/namelist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bgl/image.h"
#include "tests/support/load.h"
#include "tests/support/record_bytes.h"

namespace tarnwick {
namespace {

using fixture::NameIndexEntry;
using fixture::NameListLayout;
using fixture::NameListRecord;
using test_support::NameListAt;
using namespace std::string_literals;

const std::string kEmptyName = "\0"s;

NameListLayout SampleSpec() {
  NameListLayout layout;
  layout.Tables[fixture::kRegions] = {"Europe", "Asia"};
  layout.Tables[fixture::kCountries] = {"Netherlands"};
  layout.Tables[fixture::kStates] = {};
  layout.Tables[fixture::kCities] = {"Amsterdam", "", "Rotterdam"};
  layout.Tables[fixture::kAirportNames] = {"Schiphol", "Zestienhoven"};
  layout.Index = {{.Region = 0, .Country = 0, .StateWord = 0x0035, .City = 0, .Ident = 0xABCDE0},
                  {.Region = 1, .City = 2, .Airport = 1, .Ident = 0x123460}};
  return layout;
}

TEST(NamelistRecord, ReadsTheFiveTablesInOrderAndTheIndex) {
  const NameListLayout layout = SampleSpec();
  auto loaded = NameListAt(NameListRecord(layout));
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->DataSize, 36);
  EXPECT_TRUE(loaded.record->AllowsSubs);
  EXPECT_EQ(loaded.record->Names,
            (std::vector<std::string>{"Europe", "Asia", "Netherlands", "Amsterdam", kEmptyName,
                                      "Rotterdam", "Schiphol", "Zestienhoven"}));
  ASSERT_EQ(loaded.record->ChildCount, 2);
  for (size_t i = 0; i < 2; ++i) {
    const TNewBGLItem& entry = *loaded.record->Children[i];
    EXPECT_EQ(entry.ID, 0xF027);
    EXPECT_EQ(entry.Size, 20);
    EXPECT_EQ(entry.DataSize, 20);
    EXPECT_FALSE(entry.AllowsSubs);
    EXPECT_EQ(test_support::Plain(entry.Data), fixture::NameIndexEntryBytes(layout.Index[i]));
  }
  EXPECT_EQ(LoadU16(loaded.record->Children[0]->Data, 2) >> 4, 3);  // state word 0x0035
}

TEST(NamelistRecord, RecordInsideAGroupCountsFromItsOwnStart) {
  std::vector<uint8_t> bytes(100, 0xEE);  // other data before the record
  const auto record = NameListRecord(SampleSpec());
  bytes.insert(bytes.end(), record.begin(), record.end());
  auto loaded = NameListAt(bytes, 100);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->Names.size(), 8u);
  EXPECT_EQ(loaded.record->Names.front(), "Europe");
  EXPECT_EQ(loaded.record->ChildCount, 2);
}

TEST(NamelistRecord, EmptyTablesAndIndex) {
  NameListLayout layout;
  auto none = NameListAt(NameListRecord(layout));
  EXPECT_EQ(none.result, 0);
  EXPECT_TRUE(none.record->Names.empty());
  EXPECT_EQ(none.record->ChildCount, 0);

  // A table of count 0 is never read, wherever its offset points.
  layout.Tables[fixture::kCities] = {"Utrecht"};
  auto bytes = NameListRecord(layout);
  fixture::PatchU32(bytes, fixture::NameTableOffsetAt(fixture::kRegions), 0xFFFFFFF0);
  auto oneCity = NameListAt(bytes);
  EXPECT_EQ(oneCity.record->Names, (std::vector<std::string>{"Utrecht"}));
  EXPECT_EQ(oneCity.record->ChildCount, 0);
}

TEST(NamelistRecord, OtherIdsAreOpaque) {
  NameListLayout layout = SampleSpec();
  layout.ID = 0x28;
  const auto bytes = NameListRecord(layout);
  auto loaded = NameListAt(bytes);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->DataSize, static_cast<int32_t>(bytes.size()) - 6);
  EXPECT_EQ(test_support::Plain(loaded.record->Data),
            std::vector<uint8_t>(bytes.begin() + 6, bytes.end()));
  EXPECT_FALSE(loaded.record->AllowsSubs);
  EXPECT_TRUE(loaded.record->Names.empty());
  EXPECT_EQ(loaded.record->ChildCount, 0);

  // An index entry made on its own reads its 20 bytes.
  BglImage file(fixture::NameIndexEntryBytes({.Region = 7, .Ident = 42}));
  int32_t result = -1;
  auto entry = TNewBGLItem::Make<TNamelistBGLItem>(file, 0xF027, 20, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(entry->DataSize, 20);
  EXPECT_EQ(LoadU32(entry->Data, 8), 42u);
}

TEST(NamelistRecord, ReadName) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
    int64_t position;
  };
  const Case cases[] = {
      {"terminated", "abc\0def"s, "abc", 4},
      {"empty", "\0abc"s, kEmptyName, 1},
      {"ended by the end of the file", "abc", "abc", 3},
      {"at the end of the file", "", kEmptyName, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BglImage file(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(TNamelistBGLItem::ReadName(file), c.expected);
    EXPECT_EQ(file.Position(), c.position);
  }
}

// --- Guards against damaged files ---

TEST(NamelistRecordGuard, PositionsPastTheEndOfTheFileGiveEmptyNames) {
  NameListLayout layout;
  layout.Tables[fixture::kRegions] = {"North", "South"};
  layout.Tables[fixture::kCountries] = {"Land"};
  auto bytes = NameListRecord(layout);

  // The second region's offset points far past the end; the country table lies beyond it.
  const size_t regionTable = LoadU32(bytes, fixture::NameTableOffsetAt(fixture::kRegions));
  fixture::PatchU32(bytes, regionTable + 4, 0xFFFFFFFF);
  fixture::PatchU32(bytes, fixture::NameTableOffsetAt(fixture::kCountries), 0xFFFFFFFF);
  auto loaded = NameListAt(bytes);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->Names, (std::vector<std::string>{"North", kEmptyName, kEmptyName}));

  // A name that runs into the end of the file ends there.
  bytes = NameListRecord(layout);
  bytes.pop_back();  // the terminator of "Land"
  EXPECT_EQ(NameListAt(bytes).record->Names.back(), "Land");
}

TEST(NamelistRecordGuard, IndexBeyondTheEndOfTheFileKeepsOneEntry) {
  NameListLayout layout = SampleSpec();
  auto bytes = NameListRecord(layout);
  fixture::PatchU16(bytes, fixture::kIndexCountAt, 0xFFFF);
  auto loaded = NameListAt(bytes);
  // The two entries the file holds, then one zero-filled entry for all those beyond the end.
  EXPECT_EQ(loaded.result, 0);
  ASSERT_EQ(loaded.record->ChildCount, 3);
  EXPECT_EQ(test_support::Plain(loaded.record->Children[1]->Data),
            fixture::NameIndexEntryBytes(layout.Index[1]));
  EXPECT_EQ(test_support::Plain(loaded.record->Children[2]->Data), std::vector<uint8_t>(20, 0));

  // The second entry is cut by the end of the file: its missing bytes stay 0.
  bytes.resize(bytes.size() - 12);
  auto cut = NameListAt(bytes);
  ASSERT_EQ(cut.record->ChildCount, 3);
  EXPECT_EQ(cut.record->Children[1]->Data[0], 1);
  EXPECT_EQ(LoadU32(cut.record->Children[1]->Data, 8), 0u);
}

TEST(NamelistRecordGuard, RecordShorterThanItsHeaderAndFixedPart) {
  // 16 bytes in all: the seek back to the record's start would land before the file. The record
  // is made, with every name a zero byte.
  std::vector<uint8_t> bytes = {0x27, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto loaded = NameListAt(bytes);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.record->Names, (std::vector<std::string>{kEmptyName, kEmptyName}));
  EXPECT_EQ(loaded.record->ChildCount, 0);
}

TEST(NamelistRecordGuard, RepeatedLongNamesAreBoundedByTheFileSize) {
  // 65535 airport names that all point at one run of 100000 non-zero bytes with no terminator.
  constexpr size_t kRun = 100000;
  NameListLayout layout;
  layout.Tables[fixture::kAirportNames] = {std::string(kRun, 'x')};
  auto bytes = NameListRecord(layout);
  bytes.pop_back();  // no terminator: the run ends with the file
  fixture::PatchU16(bytes, fixture::NameCountAt(fixture::kAirportNames), 0xFFFF);
  const size_t table = LoadU32(bytes, fixture::NameTableOffsetAt(fixture::kAirportNames));
  // The offsets now take 4 x 65535 bytes; the run follows them.
  std::vector<uint8_t> file(bytes.begin(), bytes.begin() + static_cast<int64_t>(table));
  file.resize(table + 4 * 65535, 0);
  file.insert(file.end(), kRun, 'x');

  auto loaded = NameListAt(file);
  EXPECT_EQ(loaded.result, 0);
  const auto& names = loaded.record->Names;
  ASSERT_EQ(names.size(), 65535u);
  EXPECT_EQ(names.front(), std::string(kRun, 'x'));  // the first names are whole
  size_t total = 0;
  for (const auto& name : names) total += name.size();
  EXPECT_LE(total, 4 * file.size() + names.size());
  EXPECT_EQ(names.back(), kEmptyName);
}

}  // namespace
}  // namespace tarnwick
