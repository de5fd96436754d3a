// The link step: airports of the first Airport section receive the name links made from the
// first name-list record.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bgl/airport.h"
#include "bgl/bgl_file.h"
#include "bgl/namelist.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/record_bytes.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/sample_files.h"

namespace tarnwick {
namespace {

using namespace fixture;

// The airport records and the index entries carry these same two values, so an index entry can be
// matched to its airport by ident.
constexpr uint32_t kIdentX = 0x1111'1120;
constexpr uint32_t kIdentY = 0x2222'2240;

using test_support::Loaded;
using test_support::LoadLayout;

// Record i of the first group of the first section of that kind, an airport.
const TAirportBGLItem& Airport(const Loaded& loaded, size_t i,
                               TBGLSectionKind kind = TBGLSectionKind::Airport) {
  // A missing group or record throws from at(), and a record of another class throws from the
  // cast. The section itself must exist, because the result of FindSection is dereferenced
  // unchecked.
  return dynamic_cast<const TAirportBGLItem&>(
      *loaded.bgl->FindSection(kind)->Groups.at(0)->Items.at(i));
}

// Gives the address of the stored string, so a test can tell a link to the cell itself from a link
// to equal text elsewhere.
const std::string* Cell(const Loaded& loaded, size_t i) {
  return loaded.bgl->NameStrings.at(i).get();
}

// Airports X and Y (ID 3) and a record with ID 5 between them.
SectionLayout Airports() {
  // The order fixes the item positions the tests use: X is 0, the ID 5 record is 1 and Y is 2.
  return Section(kTypeAirport, {RecordGroup({AirportRecord({.Ident = kIdentX}).Bytes(),
                                             WithFixedPart(5, 10).Bytes(),
                                             AirportRecord({.Ident = kIdentY}).Bytes()})});
}

NameListLayout Names() {
  // The tables are laid end to end in the order regions, countries, states, cities, airport names,
  // so their first cells are 0, 2, 5, 9 and 10, with 12 cells in all. An index entry gives region,
  // country, state word, city, airport name and ident; the state index is the word shifted right
  // by 4.
  NameListLayout names;
  names.Tables[kRegions] = {"R0", "R1"};
  names.Tables[kCountries] = {"C0", "C1", "C2"};
  names.Tables[kStates] = {"S0", "S1", "S2", "S3"};
  names.Tables[kCities] = {"Y0"};
  names.Tables[kAirportNames] = {"A0", "A1"};
  names.Index = {{1, 2, 0x0035, 0, 1, kIdentX}, {0, 0, 0x0000, 0, 0, kIdentY}};
  return names;
}

SectionLayout NameSection(const NameListLayout& names) {
  return Section(kTypeNamelist, {RecordGroup({NameListRecord(names)})});
}

BglLayout AirportsAndNames(const NameListLayout& names = Names()) {
  BglLayout layout;
  // Airports are section 0 and names section 1; the tests that alter a layout rely on these
  // positions.
  layout.Sections = {Airports(), NameSection(names)};
  return layout;
}

TEST(LinkAirportNames, EachIndexEntryNamesItsCells) {
  Loaded loaded = LoadLayout(AirportsAndNames());
  ASSERT_EQ(loaded.result, 0);
  const TNewBGL& bgl = *loaded.bgl;

  const std::vector<std::string> all = {"R0", "R1", "C0", "C1", "C2", "S0",
                                        "S1", "S2", "S3", "Y0", "A0", "A1"};
  ASSERT_EQ(bgl.NameStrings.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(*bgl.NameStrings[i], all[i]);

  ASSERT_EQ(bgl.NameLinks.size(), 2u);
  const TAirportNameLink& x = bgl.NameLinks[0];
  EXPECT_EQ(x.Ident, kIdentX);
  EXPECT_EQ(x.Region, Cell(loaded, 1));
  // Countries start behind the two regions, so index 2 is cell 4.
  EXPECT_EQ(x.Country, Cell(loaded, 2 + 2));
  EXPECT_EQ(x.State, Cell(loaded, 5 + 3));  // state word 0x35: index 3
  EXPECT_EQ(x.City, Cell(loaded, 9));
  EXPECT_EQ(x.AirportName, Cell(loaded, 11));
  const TAirportNameLink& y = bgl.NameLinks[1];
  EXPECT_EQ(y.Ident, kIdentY);
  EXPECT_EQ(*y.Region, "R0");
  EXPECT_EQ(*y.Country, "C0");
  EXPECT_EQ(*y.State, "S0");
  EXPECT_EQ(*y.City, "Y0");
  EXPECT_EQ(*y.AirportName, "A0");

  // An airport points at the file's whole list, not at its own link, so X and Y hold the same
  // address.
  EXPECT_EQ(Airport(loaded, 0).NameLinks, &bgl.NameLinks);
  EXPECT_EQ(Airport(loaded, 1).NameLinks, nullptr);  // ID 5
  EXPECT_EQ(Airport(loaded, 2).NameLinks, &bgl.NameLinks);
}

TEST(LinkAirportNames, PositionsOutsideTheCellsHoldNoReference) {
  NameListLayout names = Names();
  // With the table starts added, the positions are 200, 2 + 10 = 12, 5 + 0xFFF = 4100, 9 + 3 = 12
  // and 10 + 2 = 12. Three of them are exactly 12, the first position past the last cell, which
  // pins the bound.
  names.Index = {{200, 10, 0xFFF0, 3, 2, kIdentX}};  // each one past the 12 cells
  Loaded loaded = LoadLayout(AirportsAndNames(names));
  ASSERT_EQ(loaded.result, 0);
  // The link is still made when none of its positions can be resolved.
  ASSERT_EQ(loaded.bgl->NameLinks.size(), 1u);
  const TAirportNameLink& link = loaded.bgl->NameLinks[0];
  EXPECT_EQ(link.Region, nullptr);
  EXPECT_EQ(link.Country, nullptr);
  EXPECT_EQ(link.State, nullptr);
  EXPECT_EQ(link.City, nullptr);
  EXPECT_EQ(link.AirportName, nullptr);
  // Only the position counts, not the own table's count: city index 1 is the first airport name.
  names.Index = {{0, 0, 0, 1, 0, kIdentX}};
  Loaded across = LoadLayout(AirportsAndNames(names));
  // Cities start at cell 9, so index 1 gives cell 10.
  EXPECT_EQ(*across.bgl->NameLinks.at(0).City, "A0");
}

TEST(LinkAirportNames, AirportsKeepNullWithoutNamesToLink) {
  BglLayout noNames;
  noNames.Sections = {Airports()};
  BglLayout noNameGroups = AirportsAndNames();
  // The section stays in the layout but has no groups, which must count the same as having no name
  // section at all.
  noNameGroups.Sections[1].GroupCount = 0;
  BglLayout noAirportGroups = AirportsAndNames();
  noAirportGroups.Sections[0].GroupCount = 0;

  for (const BglLayout* layout : {&noNames, &noNameGroups}) {
    Loaded loaded = LoadLayout(*layout);
    ASSERT_EQ(loaded.result, 0);
    EXPECT_EQ(Airport(loaded, 0).NameLinks, nullptr);
    EXPECT_TRUE(loaded.bgl->NameLinks.empty());
  }
  // This layout stays out of the loop because Airport() would throw without a group. With no
  // airports to receive links, even the name strings are not filled.
  Loaded loaded = LoadLayout(noAirportGroups);
  ASSERT_EQ(loaded.result, 0);
  EXPECT_TRUE(loaded.bgl->NameStrings.empty());
  EXPECT_TRUE(loaded.bgl->NameLinks.empty());

  // Name lists that were not requested have no groups either.
  Loaded airportsOnly = LoadLayout(AirportsAndNames(), {TBGLSectionKind::Airport});
  ASSERT_EQ(airportsOnly.result, 0);
  EXPECT_EQ(Airport(airportsOnly, 0).NameLinks, nullptr);
}

// A name-list group exists in all three layouts, and that separates this test from the one above:
// airports get the address of an empty list instead of null. The causes are a record without index
// entries, a record whose ID makes it opaque, and a group without a record.
TEST(LinkAirportNames, AirportsReceiveAnEmptyListWhenTheRecordGivesNoLinks) {
  NameListLayout noIndex = Names();
  noIndex.Index.clear();
  NameListLayout otherId = Names();
  otherId.ID = 0x28;
  BglLayout noRecord = AirportsAndNames();
  noRecord.Sections[1].Groups[0].DataSize = 0;
  noRecord.Sections[1].Groups[0].DataOffset = 0x100000;  // nothing there: no record

  for (const BglLayout& layout : {AirportsAndNames(noIndex), AirportsAndNames(otherId), noRecord}) {
    Loaded loaded = LoadLayout(layout);
    ASSERT_EQ(loaded.result, 0);
    EXPECT_TRUE(loaded.bgl->NameLinks.empty());
    EXPECT_EQ(Airport(loaded, 0).NameLinks, &loaded.bgl->NameLinks);
    EXPECT_EQ(Airport(loaded, 2).NameLinks, &loaded.bgl->NameLinks);
  }
}

TEST(LinkAirportNames, RepeatedIdentsAllLinkInIndexOrder) {
  NameListLayout names = Names();
  // The entries differ in the airport name alone, index 1 before index 0, so the names show that
  // both are kept and in which order.
  names.Index = {{0, 0, 0, 0, 1, kIdentX}, {0, 0, 0, 0, 0, kIdentX}};
  Loaded loaded = LoadLayout(AirportsAndNames(names));
  ASSERT_EQ(loaded.bgl->NameLinks.size(), 2u);
  EXPECT_EQ(*loaded.bgl->NameLinks[0].AirportName, "A1");
  EXPECT_EQ(*loaded.bgl->NameLinks[1].AirportName, "A0");
}

TEST(LinkAirportNames, OnlyTheFirstNameListAndTheFirstAirportSectionTakePart) {
  NameListLayout other = Names();
  other.Tables[kRegions] = {"Other"};
  BglLayout layout = AirportsAndNames();
  // The extra records repeat both index entries, so taking in either of them would raise the link
  // count above 2, and a changed first region would show which list was used.
  layout.Sections[1].Groups.push_back(RecordGroup({NameListRecord(other)}));
  layout.Sections.push_back(NameSection(other));
  layout.Sections.push_back(Section(kTypeAddApt, {RecordGroup({AirportRecord({}).Bytes()})}));
  Loaded loaded = LoadLayout(layout);
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(*loaded.bgl->NameStrings.at(0), "R0");
  EXPECT_EQ(loaded.bgl->NameLinks.size(), 2u);
  // The record has the same class as the linked airports; its section kind alone keeps it out.
  EXPECT_EQ(Airport(loaded, 0, TBGLSectionKind::AddApt).NameLinks, nullptr);
}

TEST(LinkAirportNames, DoesNotRunAfterAFailedLoad) {
  BglLayout layout = AirportsAndNames();
  GroupLayout bad = RecordGroup({Record6(1, Pattern(4))});
  // Too few bytes for the group's one record, which makes the load fail.
  bad.DataSize = 5;
  // Placed last, so the airports before it are already loaded and can be checked for null
  // afterwards.
  layout.Sections.push_back(Section(kTypeMarkers, {bad}));
  Loaded loaded = LoadLayout(layout);
  ASSERT_EQ(loaded.result, kBglBadGroup);
  EXPECT_TRUE(loaded.bgl->NameStrings.empty());
  EXPECT_TRUE(loaded.bgl->NameLinks.empty());
  EXPECT_EQ(Airport(loaded, 0).NameLinks, nullptr);
}

// An airport draws the names of the first link of its ident on the load's allowance, whatever
// links follow for the same ident. 2000 airport groups share one airport record; its ident has a
// link to five names of 1 byte and one to five names of 8000 bytes. The allowance (1 MiB plus 32
// units for each of the file's 72 KB) leaves about 2.8 million units after the records: enough
// for 2000 x 5 bytes, but for only some tens of airports at 40,000 bytes each.
TEST(LinkAirportNames, EachAirportIsChargedTheNamesOfItsIdentsFirstLink) {
  constexpr size_t kGroups = 2000;
  const std::string longName(8000, 'N');
  NameListLayout names;
  // Two names per table put the short ones at even cells and the long ones at odd cells.
  for (auto& table : names.Tables) table = {"s", longName};
  const fixture::NameIndexEntry shortNames{0, 0, 0x00, 0, 0, kIdentX};
  // State word 0x10 gives index 1, the long name, like the other four fields.
  const fixture::NameIndexEntry longNames{1, 1, 0x10, 1, 1, kIdentX};
  const std::vector<uint8_t> airport = AirportRecord({.Ident = kIdentX}).Bytes();
  // Every airport group's data is the one record, which lies behind the two group tables.
  const auto airportAt = static_cast<uint32_t>(kCompilerTableOffset + 2 * kSectionEntrySize +
                                               (kGroups + 1) * kGroupHeaderSize);
  std::vector<GroupLayout> groups(kGroups);
  // One group carries the bytes and the rest only point at them, which keeps the file, and with it
  // the allowance, small.
  groups[0].Data = airport;
  for (GroupLayout& group : groups) {
    group.RecordCount = 1;
    group.DataOffset = airportAt;
    group.DataSize = static_cast<int32_t>(airport.size());
  }

  const struct {
    const char* what;
    std::vector<fixture::NameIndexEntry> index;
    bool lastAirportNamed;
  } rows[] = {
      {"short names first: every airport keeps its names", {shortNames, longNames}, true},
      {"long names first: the allowance runs out", {longNames, shortNames}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    names.Index = row.index;
    BglLayout layout;
    layout.Sections = {Section(kTypeAirport, groups), NameSection(names)};
    const Loaded loaded = LoadLayout(layout, test_support::kEveryKind, test_support::kSmallFloor);
    // Running out of allowance is no load error: the result stays 0 and both links are still made.
    ASSERT_EQ(loaded.result, 0);
    ASSERT_EQ(loaded.bgl->NameLinks.size(), 2u);
    const auto& airports = loaded.Section(0).Groups;
    ASSERT_EQ(airports.size(), kGroups);
    // An airport that could not pay for its names does not hold the list's address.
    const auto named = [&](size_t group) {
      const auto& record = dynamic_cast<const TAirportBGLItem&>(*airports[group]->Items.at(0));
      return record.NameLinks == &loaded.bgl->NameLinks;
    };
    EXPECT_TRUE(named(0));
    // Long names for all airports would take 2000 x 40,000 = 80 million units, so the last group
    // is left without; short ones take 10,000.
    EXPECT_EQ(named(kGroups - 1), row.lastAirportNamed);
  }
}

TEST(LinkAirportNames, SampleFileLinksBothAirports) {
  RecordingNotifier notifier;
  // Starts nonzero, so the 0 checked below must come from the constructor.
  int32_t result = 1;
  TNewBGL bgl("sample.bgl", MultiKindFile(), result, {TBGLSectionKind::AnySection}, notifier);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(bgl.NameLinks.size(), 2u);
  EXPECT_EQ(bgl.NameLinks[0].Ident, kSampleIdentA);
  EXPECT_EQ(*bgl.NameLinks[0].AirportName, "Keflavik");
  EXPECT_EQ(*bgl.NameLinks[1].AirportName, "Reykjavik City");
  EXPECT_EQ(*bgl.NameLinks[1].Region, "Europe");
}

}  // namespace
}  // namespace tarnwick
