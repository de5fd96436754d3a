// Inputs found by fuzzing the reader (fuzz/), each rebuilt with the fixture builder from the
// minimised input, with the cause it showed.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "platform/textfile.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/record_bytes.h"

namespace tarnwick {
namespace {

using fixture::BglLayout;
using fixture::Record6;
using fixture::RecordGroup;
using fixture::Section;
using test_support::kSmallFloor;
using test_support::Loaded;
using test_support::LoadLayout;

// bgl_render: a Markers record whose header declares the size -2^31. The fixed part, Size - 6,
// was worked out in 32 bits and overflowed (undefined; in practice a 2 GiB buffer requested). In
// 64 bits the rest is negative: the record is made without a fixed part, and as it makes no
// progress through its group the group fails.
TEST(ReaderRegression, RecordSizeAtTheInt32MinimumHasNoFixedPart) {
  BglLayout layout;
  layout.Sections.push_back(Section(
      fixture::kTypeMarkers,
      {RecordGroup({Record6(0x18, std::numeric_limits<int32_t>::min(), fixture::Pattern(10))})}));
  const Loaded loaded = LoadLayout(layout);
  EXPECT_EQ(loaded.result, kBglBadGroup);
  const auto& items = loaded.bgl->Sections.at(0)->Groups.at(0)->Items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->DataSize, 0);
  EXPECT_TRUE(items[0]->Data.empty());
}

// Found profiling slow bgl_render inputs: a 228-byte name list whose five counts are 65535 made
// 327,675 names, and the names did not draw on the load's allowance. Many groups can share that
// one record's bytes, so a file of a few KB made millions of names (100 groups: 1 GB, 400 groups:
// 4 GB). Every kept name now draws on the allowance; once it is spent the record fails.
TEST(ReaderRegression, GroupsSharingOneNameListCannotExhaustMemory) {
  fixture::NameListLayout names;
  names.Tables[fixture::kRegions] = {"a"};
  std::vector<uint8_t> record = fixture::NameListRecord(names);
  for (size_t table = fixture::kRegions; table <= fixture::kAirportNames; ++table) {
    fixture::PatchU16(record, fixture::NameCountAt(static_cast<fixture::NameTable>(table)), 0xFFFF);
  }
  constexpr size_t kGroups = 100;
  // Every group's data is the one record, which lies behind the group table.
  const uint32_t recordAt =
      static_cast<uint32_t>(fixture::kCompilerTableOffset + fixture::kSectionEntrySize +
                            kGroups * fixture::kGroupHeaderSize);
  std::vector<fixture::GroupLayout> groups(kGroups);
  groups[0].Data = record;
  for (fixture::GroupLayout& group : groups) {
    group.RecordCount = 1;
    group.DataOffset = recordAt;
    group.DataSize = static_cast<int32_t>(record.size());
  }
  BglLayout layout;
  layout.Sections.push_back(Section(fixture::kTypeNamelist, groups));
  const std::vector<uint8_t> bytes = fixture::BuildBgl(layout);
  ASSERT_EQ(bytes.size(), recordAt + record.size());

  const Loaded loaded = test_support::LoadBytes(bytes, test_support::kEveryKind, kSmallFloor);
  // The allowance of a file this small, about 1 MiB, pays for some tens of thousands of names:
  // the first record's 327,675 names, 32 units each, are more than that, so it fails, and with it
  // the first group. No name is kept.
  EXPECT_EQ(loaded.result, kBglBadGroup);
  EXPECT_EQ(loaded.AllGroups(), kGroups);
  EXPECT_EQ(loaded.AllItems(), 0u);
}

// Found working out what bgl_render's output can grow to: an airport shows the five names of its
// link, and many groups can share one airport record while a name may be as long as the file. A
// 98 KB file of 3000 such groups and 10,000-byte names rendered 150 MB (and a 64 KB one could
// render gigabytes, which the target's in-memory sink cannot hold). The names that linked
// airports show are now drawn from the load's allowance; airports beyond it show no names.
TEST(ReaderRegression, SharedAirportRecordsCannotMultiplyLongNames) {
  constexpr size_t kGroups = 2000;
  constexpr uint32_t kIdent = 0x1234;
  const std::string longName(8000, 'N');
  fixture::NameListLayout names;
  for (auto& table : names.Tables) table = {longName};
  names.Index = {{0, 0, 0, 0, 0, kIdent}};
  const std::vector<uint8_t> airport = fixture::AirportRecord({.Ident = kIdent}).Bytes();

  // Every airport group's data is the one record, which lies behind the two group tables.
  const uint32_t airportAt =
      static_cast<uint32_t>(fixture::kCompilerTableOffset + 2 * fixture::kSectionEntrySize +
                            (kGroups + 1) * fixture::kGroupHeaderSize);
  std::vector<fixture::GroupLayout> groups(kGroups);
  groups[0].Data = airport;
  for (fixture::GroupLayout& group : groups) {
    group.RecordCount = 1;
    group.DataOffset = airportAt;
    group.DataSize = static_cast<int32_t>(airport.size());
  }
  BglLayout layout;
  layout.Sections.push_back(Section(fixture::kTypeAirport, groups));
  layout.Sections.push_back(
      Section(fixture::kTypeNamelist, {RecordGroup({fixture::NameListRecord(names)})}));
  const Loaded loaded = LoadLayout(layout, test_support::kEveryKind, kSmallFloor);
  ASSERT_EQ(loaded.result, kBglOk);

  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "render");
  for (const auto& group : loaded.bgl->Sections.at(0)->Groups) {
    for (const auto& item : group->Items) item->Render(out, 0);
  }
  out.Close();
  // The first airports still show their names; the whole text stays within a few MB, where
  // 2000 airports with five 8000-byte names each would be 80 MB.
  EXPECT_LT(text.find("region=\"" + longName + "\""), text.find("</Airport>"));
  EXPECT_LT(text.size(), 16u << 20);
}

}  // namespace
}  // namespace tarnwick
