/*
 * Tests how a BGL file is read from memory and from disk: the result code for each kind of damage
 * tried, the mapping of type codes to section kinds, and which sections are kept and given their
 * groups. The memory cases build bytes, often damage a copy, and compare the result code with the
 * object left behind. The offsets they patch follow from the layout: the section table at 0x38,
 * 20-byte section entries, then 16-byte group entries. The BglFileOnDisk cases write real files
 * instead, so that opening, buffer reuse and paging take part.
 */
#include "bgl/bgl_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bgl/model.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

using test_support::LoadBytes;
using test_support::LoadEarlier;
using test_support::Loaded;

// Passed where a test wants the groups of all retained sections. An empty set reads the section
// table but no groups.
constexpr TBGLSectionKinds kEvery = test_support::kEveryKind;

// A file of one Markers section whose one group holds one 16-byte record.
std::vector<uint8_t> SmallFile() {
  BglLayout layout;
  // Six leading bytes and 10 of pattern make the 16-byte record, and the group's stated size has
  // to equal that sum.
  layout.Sections.push_back(Section(kTypeMarkers, {RecordGroup({Record6(1, Pattern(10))})}));
  return BuildBgl(layout);
}

// Nothing follows the header, so even an acceptable table offset leads to no table bytes.
std::vector<uint8_t> HeaderOnly(const HeaderFields& header) {
  ByteWriter out;
  WriteHeader(out, header);
  return out.Take();
}

// Cuts a copy, since the argument is taken by value. The length must not exceed the size, or
// resize would lengthen the vector with zeros instead.
std::vector<uint8_t> Prefix(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

// Reaches an exact file size with zero bytes while header and tables stay as they were. A length
// below the size would cut the file.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length, 0);
  return bytes;
}

// Patches four bytes of a copy; the rest stays well formed, so the changed field alone decides the
// result.
std::vector<uint8_t> WithU32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  PatchU32(bytes, at, value);
  return bytes;
}

// ---- Result codes of the header and the section table ----------------------------------------

TEST(BglResult, EachHeaderAndTableFailureHasItsCode) {
  HeaderFields noTable;
  noTable.TableOffset = 32;
  noTable.SectionCount = 0;
  HeaderFields negative = noTable;
  negative.SectionCount = -3;
  HeaderFields badMarker;
  badMarker.Marker = 0x0001;  // the older format
  HeaderFields farTable;
  farTable.TableOffset = 0x1000;  // beyond the end of the file
  HeaderFields highTable;
  highTable.TableOffset = 0x80000000;  // a position that a signed 32-bit field cannot hold

  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t expected;
  };
  // A count that the file is too short to hold is taken as 0, so the two files ending before it
  // give the bad-table code, not the short-table one. The later rows cut deeper: 0x38 + 15 leaves
  // 15 of the 20 bytes of the section entry, and 0x38 + 20 + 10 leaves 10 of the 16 bytes of the
  // group entry. The last row writes 17 at byte 12 of the group entry, one more than the 16 bytes
  // its record fills.
  const std::vector<Row> rows = {
      {"well formed", SmallFile(), kBglOk},
      {"empty file", {}, kBglBadMarker},
      {"one byte", {0x01}, kBglBadMarker},
      {"marker of the older format", HeaderOnly(badMarker), kBglBadMarker},
      {"marker alone: count 0", {0x01, 0x02}, kBglBadSectionTable},
      {"ends before offset 20", Prefix(SmallFile(), 19), kBglBadSectionTable},
      {"section count 0", HeaderOnly(noTable), kBglBadSectionTable},
      {"section count negative", HeaderOnly(negative), kBglBadSectionTable},
      {"table offset of 2^31", HeaderOnly(highTable), kBglBadSectionTable},
      {"table offset beyond the end", HeaderOnly(farTable), kBglShortSectionTable},
      {"table cut short", Prefix(SmallFile(), 0x38 + 15), kBglShortSectionTable},
      {"group table cut short", Prefix(SmallFile(), 0x38 + 20 + 10), kBglShortGroupTable},
      {"records short of the group", WithU32(SmallFile(), 0x38 + 20 + 12, 17), kBglBadGroup},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LoadBytes(row.bytes).result, row.expected) << row.what;
  }
}

// The earlier reading refuses files of 720,896 bytes or more, after the header's own tests; the
// reading by default takes them.
TEST(BglResult, EarlierSizeLimitIsTestedLastAt720896Bytes) {
  // Written out rather than taken from kBglEarlierSizeLimit, so that a change of that constant
  // makes this test fail.
  constexpr size_t kLimit = 720896;
  HeaderFields badMarker;
  badMarker.Marker = 0x0001;
  HeaderFields noCount;
  noCount.SectionCount = 0;

  EXPECT_EQ(LoadEarlier(Padded(SmallFile(), kLimit - 1)).result, kBglOk);
  EXPECT_EQ(LoadEarlier(Padded(SmallFile(), kLimit)).result, kBglTooLarge);
  EXPECT_EQ(LoadEarlier(Padded(SmallFile(), 3 * kLimit)).result, kBglTooLarge);
  // These two files break the size limit and a header rule at once. The header's code coming back
  // shows that the size is tested after it.
  EXPECT_EQ(LoadEarlier(Padded(HeaderOnly(badMarker), kLimit)).result, kBglBadMarker);
  EXPECT_EQ(LoadEarlier(Padded(HeaderOnly(noCount), kLimit)).result, kBglBadSectionTable);

  // The zeros behind the last group are not taken for records, so the count stays at 1 however
  // long the file is.
  for (const size_t length : {kLimit, 3 * kLimit}) {
    Loaded loaded = LoadBytes(Padded(SmallFile(), length));
    EXPECT_EQ(loaded.result, kBglOk) << length;
    EXPECT_EQ(loaded.Items(), 1u) << length;
  }
}

TEST(BglResult, FailedHeaderLeavesNoSections) {
  // All three go through the earlier reading, because the size limit applies there and not in the
  // default one.
  for (int32_t expected : {kBglBadMarker, kBglBadSectionTable, kBglTooLarge}) {
    std::vector<uint8_t> bytes = SmallFile();
    // Each line spoils a different thing in the same sound file. Byte 0 belongs to the marker;
    // byte 20 is the low byte of the section count, so clearing it turns 1 into 0.
    if (expected == kBglBadMarker) bytes[0] = 0;
    if (expected == kBglBadSectionTable) bytes[20] = 0;
    if (expected == kBglTooLarge) bytes.resize(kBglEarlierSizeLimit);
    Loaded loaded = LoadEarlier(bytes);
    EXPECT_EQ(loaded.result, expected);
    EXPECT_TRUE(loaded.bgl->Sections.empty());
    EXPECT_EQ(loaded.bgl->LoadedKinds.Bits, 0);
  }
}

TEST(BglResultText, NamesEveryCode) {
  // The codes are plain numbers here, which pins the number that each text belongs to. -99 stands
  // apart from the run -1 to -6, while 1 and -7 lie just outside the known codes and must get the
  // fallback text.
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "loaded"},
      {-1, "not a BGL file of this format, or it cannot be opened"},
      {-2, "bad section table offset or section count"},
      {-99, "file too large"},
      {-3, "section table cut short"},
      {-4, "group table cut short"},
      {-5, "records do not add up to their group"},
      {-6, "a record cannot be read"},
      {1, "unknown result"},
      {-7, "unknown result"},
      {12345, "unknown result"},
  };
  for (const auto& c : cases) EXPECT_STREQ(BglResultText(c.code), c.text) << c.code;
}

// ---- Stored header fields, FileSize and Position ---------------------------------------------

TEST(BglHeader, KeepsItsUninterpretedFieldsAndPositions) {
  BglLayout layout;
  // The fields get different values with differing bytes, so a swapped field or a wrong byte order
  // would show.
  layout.Header.Word = 0xBEEF;
  layout.Header.Bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  layout.Header.Value1 = 0x11223344;
  layout.Header.Value2 = 0xCAFEF00D;
  layout.Sections.push_back(Section(kTypeMarkers, {}));
  layout.Sections.push_back(Section(kTypeWaypoint, {}));
  const std::vector<uint8_t> bytes = BuildBgl(layout);
  Loaded loaded = LoadBytes(bytes);
  ASSERT_EQ(loaded.result, kBglOk);
  const TNewBGL& bgl = *loaded.bgl;
  EXPECT_EQ(bgl.FileName, "test.bgl");
  EXPECT_EQ(bgl.HeaderWord, 0xBEEF);
  EXPECT_EQ(bgl.HeaderBytes, layout.Header.Bytes);
  EXPECT_EQ(bgl.SectionCount, 2);
  EXPECT_EQ(bgl.HeaderValue1, 0x11223344u);
  EXPECT_EQ(bgl.HeaderValue2, 0xCAFEF00Du);
  // FileSize is the length plus one. The disk tests rely on the same rule: 41 for a file of 40
  // bytes.
  EXPECT_EQ(bgl.FileSize, static_cast<int64_t>(bytes.size()) + 1);
  // Reading stops right after the section table, at 56 + 40 = 96, as neither section has a group
  // to go on to.
  EXPECT_EQ(bgl.Position, 0x38 + 2 * 20);
}

TEST(BglHeader, SectionEntryFieldsAreRead) {
  BglLayout layout;
  SectionLayout section = Section(kTypeModel, {});
  // These values describe no real group table. LoadBytes gets an empty set of kinds below, so the
  // reader does not follow the offset and the fields can be compared as stored, the size with its
  // sign.
  section.GroupCount = 0;
  section.GroupTableOffset = 0xABCDEF01;
  section.GroupTableSize = -7;
  layout.Sections.push_back(section);
  Loaded loaded = LoadBytes(BuildBgl(layout), {});
  ASSERT_EQ(loaded.result, kBglOk);
  const TNewBGLSection& read = *loaded.bgl->Sections.at(0);
  EXPECT_EQ(read.Kind, TBGLSectionKind::Model);
  EXPECT_EQ(read.GroupCount, 0);
  EXPECT_EQ(read.GroupTableOffset, 0xABCDEF01u);
  EXPECT_EQ(read.GroupTableSize, -7);
}

// ---- Section kinds and which sections are kept -----------------------------------------------

TEST(SectionKind, WholeTypeCodeIsMapped) {
  using K = TBGLSectionKind;
  // The code is compared as a whole: 0x1000002B ends in 0x2B, the code of Model, yet gives
  // Airport. Airport is kind 0 and doubles as the result for unmapped codes, which is why the
  // section table tests below treat real airport sections and unknown ones alike.
  const std::vector<std::pair<uint32_t, K>> rows = {
      {0x03, K::Airport},       {0x13, K::VOR},      {0x17, K::NDB},      {0x18, K::Markers},
      {0x20, K::Boundary},      {0x22, K::Waypoint}, {0x23, K::Geopol},   {0x25, K::Scenery},
      {0x27, K::Namelist},      {0x2B, K::Model},    {0x2C, K::AddApt},   {0x2E, K::Exclusion},
      {0x00, K::Airport},       {0x65, K::Airport},  {0x103, K::Airport}, {0x1000002B, K::Airport},
      {0xFFFFFFFF, K::Airport},
  };
  for (const auto& [code, kind] : rows) {
    EXPECT_EQ(SectionKindOfType(code), kind) << std::hex << code;
  }
}

// The types of the retained sections, told apart by their GroupTableOffset (set to the entry's
// index in the table).
std::vector<std::pair<TBGLSectionKind, uint32_t>> Retained(const std::vector<uint32_t>& types) {
  BglLayout layout;
  for (size_t i = 0; i < types.size(); ++i) {
    SectionLayout section = Section(types[i], {});
    // No kinds are requested in the load below, so nothing follows this offset and it is free to
    // carry the index.
    section.GroupTableOffset = static_cast<uint32_t>(i);
    layout.Sections.push_back(section);
  }
  Loaded loaded = LoadBytes(BuildBgl(layout), {});
  EXPECT_EQ(loaded.result, kBglOk);
  std::vector<std::pair<TBGLSectionKind, uint32_t>> kept;
  for (const auto& section : loaded.bgl->Sections) {
    // The pair tells which entry survived. For the types 0x03, 0x2B, 0x03 the list is Airport 0
    // and Model 1, with index 2 gone.
    kept.emplace_back(section->Kind, section->GroupTableOffset);
  }
  return kept;
}

TEST(SectionTable, KeepsOnlyTheFirstSectionOfKindZero) {
  using K = TBGLSectionKind;
  using Kept = std::vector<std::pair<K, uint32_t>>;
  // Two airport sections: the first stays.
  EXPECT_EQ(Retained({0x03, 0x2B, 0x03}), (Kept{{K::Airport, 0}, {K::Model, 1}}));
  // An unmapped code before the airport section takes its place.
  EXPECT_EQ(Retained({0x65, 0x03}), (Kept{{K::Airport, 0}}));
  // Unmapped codes after the first kind-0 section are dropped.
  EXPECT_EQ(Retained({0x03, 0x103, 0x99}), (Kept{{K::Airport, 0}}));
  // Every other kind is kept, repeats included.
  EXPECT_EQ(Retained({0x2B, 0x2E, 0x2B}), (Kept{{K::Model, 0}, {K::Exclusion, 1}, {K::Model, 2}}));
}

TEST(SectionTable, LoadedKindsListsEachRetainedKindOnce) {
  // No groups are requested, and the set is still full: LoadedKinds follows the section table, not
  // the loading of groups.
  Loaded loaded = LoadBytes(MultiKindFile(), {});
  ASSERT_EQ(loaded.result, kBglOk);
  EXPECT_EQ(loaded.bgl->LoadedKinds.Bits, 0x0FFF);  // kinds 0..11
  EXPECT_EQ(loaded.bgl->Sections.size(), 12u);      // the unmapped section is dropped
}

TEST(SectionTable, AfterACutTableTheEntriesReadSoFarAreKept) {
  std::vector<uint8_t> bytes = MultiKindFile();
  bytes.resize(0x38 + 3 * 20 + 8);  // Airport, 0x99 (dropped), VOR whole; NDB cut short
  Loaded loaded = LoadBytes(bytes);
  EXPECT_EQ(loaded.result, kBglShortSectionTable);
  // At least two rather than exactly two, so the test leaves open whether the entry cut after 8
  // bytes is stored.
  ASSERT_GE(loaded.bgl->Sections.size(), 2u);
  EXPECT_EQ(loaded.bgl->Sections[0]->Kind, TBGLSectionKind::Airport);
  EXPECT_EQ(loaded.bgl->Sections[1]->Kind, TBGLSectionKind::VOR);
  // Groups are read after the whole table, so a fault in the table leaves even the sound entries
  // before it without groups.
  for (const auto& section : loaded.bgl->Sections) EXPECT_TRUE(section->Groups.empty());
}

TEST(FindSection, FirstOfTheKindLoadedOrNot) {
  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeModel, {ModelGroup({{NumberedGuid(1), 10, "a", {}, {}}})}));
  layout.Sections.push_back(
      Section(kTypeModel, {ModelGroup({{NumberedGuid(2), 10, "b", {}, {}}})}));
  layout.Sections.push_back(Section(kTypeMarkers, {RecordGroup({Record6(1, {})})}));
  // Markers is kept but not requested, so one load shows both states: sections with groups, and a
  // section that is found without any.
  Loaded loaded = LoadBytes(BuildBgl(layout), {TBGLSectionKind::Model});
  ASSERT_EQ(loaded.result, kBglOk);
  const TNewBGL& bgl = *loaded.bgl;
  // Compared by address, because the kind alone could not tell the two Model sections apart.
  EXPECT_EQ(bgl.FindSection(TBGLSectionKind::Model), bgl.Sections[0].get());
  ASSERT_NE(bgl.FindSection(TBGLSectionKind::Markers), nullptr);
  EXPECT_TRUE(bgl.FindSection(TBGLSectionKind::Markers)->Groups.empty());
  EXPECT_EQ(bgl.FindSection(TBGLSectionKind::Airport), nullptr);
  EXPECT_EQ(bgl.Sections[1]->Groups.at(0)->Items.size(), 1u);  // both Model sections load
}

// ---- Requested kinds -------------------------------------------------------------------------

TEST(RequestedKinds, OnlyRequestedSectionsLoadTheirGroups) {
  using K = TBGLSectionKind;
  struct Row {
    const char* what;
    TBGLSectionKinds kinds;
    uint16_t loaded;  // the kinds whose sections have groups afterwards
  };
  // AnySection has an effect when it stands alone. Next to Model it adds nothing, and just the
  // Model section gets its groups.
  const std::vector<Row> rows = {
      {"nothing", {}, 0},
      {"model", {K::Model}, TBGLSectionKinds::Bit(K::Model)},
      {"model and any", {K::Model, K::AnySection}, TBGLSectionKinds::Bit(K::Model)},
      {"any alone: every section", kEvery, 0x0FFF},
      {"airport and exclusion",
       {K::Airport, K::Exclusion},
       TBGLSectionKinds::Bit(K::Airport) | TBGLSectionKinds::Bit(K::Exclusion)},
  };
  for (const Row& row : rows) {
    Loaded loaded = LoadBytes(MultiKindFile(), row.kinds);
    ASSERT_EQ(loaded.result, kBglOk) << row.what;
    EXPECT_EQ(loaded.bgl->RequestedKinds, row.kinds) << row.what;
    // The same for all rows, since sections are kept before the requested kinds come into play.
    EXPECT_EQ(loaded.bgl->LoadedKinds.Bits, 0x0FFF) << row.what;
    uint16_t withGroups = 0;
    for (const auto& section : loaded.bgl->Sections) {
      // Having a group counts as loaded. This works because the kept sections of MultiKindFile
      // each hold at least one group, as the row expecting 0x0FFF requires.
      if (!section->Groups.empty()) withGroups |= TBGLSectionKinds::Bit(section->Kind);
    }
    EXPECT_EQ(withGroups, row.loaded) << row.what;
  }
}

TEST(LoadSections, StopsAtTheFirstFailingSection) {
  BglLayout layout;
  layout.Sections.push_back(Section(kTypeMarkers, {RecordGroup({Record6(1, {})})}));
  GroupLayout bad = RecordGroup({Record6(1, Pattern(4))});
  // The record takes 6 + 4 = 10 bytes, so a stated size of 3 ends inside its first six.
  bad.DataSize = 3;  // the record does not fit
  layout.Sections.push_back(Section(kTypeWaypoint, {bad, RecordGroup({Record6(1, {})})}));
  layout.Sections.push_back(Section(kTypeGeopol, {RecordGroup({Record6(1, {})})}));
  Loaded loaded = LoadBytes(BuildBgl(layout));
  ASSERT_EQ(loaded.result, kBglBadGroup);
  const auto& sections = loaded.bgl->Sections;
  EXPECT_EQ(sections[0]->Groups.at(0)->Items.size(), 1u);
  // A section's group table is read whole before its records, so both groups exist although the
  // first failed and the second was not filled. The third section was not begun: it has no groups
  // at all, rather than empty ones.
  EXPECT_EQ(sections[1]->Groups.size(), 2u);
  EXPECT_TRUE(sections[1]->Groups[0]->Items.empty());
  EXPECT_TRUE(sections[1]->Groups[1]->Items.empty());
  EXPECT_TRUE(sections[2]->Groups.empty());
}

// ---- Loading from a file ---------------------------------------------------------------------

class BglFileOnDisk : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratch_.Path(name);
    // A failed write is recorded but does not end the test, and the path is returned regardless.
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  Loaded LoadPath(const std::string& path, TBGLSectionKinds kinds = kEvery,
                  const BglReading& reading = {}) {
    RecordingNotifier notifier;
    Loaded loaded;
    // The result comes back through the reference argument, and the object exists after a failed
    // load too, so tests can look at its FileSize and Sections.
    loaded.bgl = std::make_unique<TNewBGL>(path, loaded.result, kinds, notifier, reading);
    return loaded;
  }

  // The test framework builds a new fixture object per test, so tests do not share this folder
  // object.
  test_support::TempFolder scratch_{"tarnwick-core-"};
};

TEST_F(BglFileOnDisk, LoadsTheSameAsFromMemory) {
  const std::vector<uint8_t> bytes = MultiKindFile();
  Loaded fromFile = LoadPath(Write("multi kind.BGL", bytes));
  Loaded fromMemory = LoadBytes(bytes);
  ASSERT_EQ(fromFile.result, kBglOk);
  EXPECT_EQ(fromFile.bgl->FileSize, static_cast<int64_t>(bytes.size()) + 1);
  EXPECT_EQ(fromFile.bgl->Position, fromMemory.bgl->Position);
  ASSERT_EQ(fromFile.bgl->Sections.size(), fromMemory.bgl->Sections.size());
  // Going down to a typed item shows that records, and not just the tables, come through from the
  // file.
  const auto* model = dynamic_cast<TModelBGLItem*>(
      fromFile.bgl->FindSection(TBGLSectionKind::Model)->Groups.at(0)->Items.at(1).get());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->ModelName, "tree");
}

// Files read one after another into one buffer: a file sees only its own bytes, never what an
// earlier, longer file left behind it.
TEST_F(BglFileOnDisk, FilesReadIntoOneBufferSeeOnlyTheirOwnBytes) {
  const std::vector<uint8_t> whole = MultiKindFile();
  // Forty bytes end before the section table at 0x38, so this file cannot load by itself. Bytes of
  // the whole file still visible in the shared buffer would change its result.
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 40);
  const std::string longer = Write("whole.bgl", whole);
  const std::string shorter = Write("cut.bgl", cut);
  const int32_t cutAlone = LoadBytes(cut).result;
  ASSERT_NE(cutAlone, kBglOk);

  ImageBuffer buffer;
  // The second round starts with a buffer last filled by the short file, so the long one is also
  // read after a short one.
  for (int round = 0; round < 2; ++round) {
    // 1 is not one of the reader's codes, so a result left unset cannot pass for one.
    int32_t result = 1;
    const TNewBGL first(longer, result, kEvery, buffer);
    EXPECT_EQ(result, kBglOk);
    const TNewBGL second(shorter, result, kEvery, buffer);
    EXPECT_EQ(result, cutAlone);
    EXPECT_EQ(second.FileSize, 41);
  }
}

TEST_F(BglFileOnDisk, MissingFileOrFolderFailsLikeABadMarker) {
  for (const std::string& path : {scratch_.Path("missing.bgl"), scratch_.Root().string()}) {
    Loaded loaded = LoadPath(path);
    EXPECT_EQ(loaded.result, kBglBadMarker) << path;
    // Zero, not the 1 that an opened empty file would give by the length-plus-one rule.
    EXPECT_EQ(loaded.bgl->FileSize, 0) << path;
    EXPECT_TRUE(loaded.bgl->Sections.empty());
  }
}

TEST_F(BglFileOnDisk, ShortFilesAndTheSizeLimit) {
  EXPECT_EQ(LoadPath(Write("one.bgl", {0x01})).result, kBglBadMarker);
  // The same two files are read both ways, so the difference in result comes from the reading and
  // not from the bytes.
  const std::string below = Write("limit-1.bgl", Padded(SmallFile(), 720895));
  const std::string at = Write("limit.bgl", Padded(SmallFile(), 720896));
  EXPECT_EQ(LoadPath(below, kEvery, kEarlierReading).result, kBglOk);
  EXPECT_EQ(LoadPath(at, kEvery, kEarlierReading).result, kBglTooLarge);
  EXPECT_EQ(LoadPath(below).result, kBglOk);
  EXPECT_EQ(LoadPath(at).result, kBglOk);
}

// Files of 2 GiB and 4 GiB and more: the length is taken in 64 bits, so it cannot wrap to a small
// size. One of 2 GiB is read in a few pages; one of 4 GiB or more is refused after its header.
// Sparse files keep this cheap.
TEST_F(BglFileOnDisk, HugeFilesAreReadInPagesOrRefused) {
  // The lengths lie around the points where 32 bits fail: 2^31 + 5 is negative as a signed value,
  // and 2^32 + 100 would wrap to 100. 2^32 - 1 is the longest length accepted.
  const struct {
    uint64_t length;
    int32_t result;
  } rows[] = {{(uint64_t{1} << 31) + 5, kBglOk},
              {(uint64_t{1} << 32) - 1, kBglOk},
              {uint64_t{1} << 32, kBglTooLarge},
              {(uint64_t{1} << 32) + 100, kBglTooLarge}};
  for (const auto& row : rows) {
    const std::string path = Write("huge.bgl", SmallFile());
    std::error_code error;
    fs::resize_file(path, row.length, error);
    // The skip returns from the whole test, so the rows after this one are not tried either.
    if (error) GTEST_SKIP() << "no sparse file of " << row.length << " bytes here";
    Loaded loaded = LoadPath(path);
    EXPECT_EQ(loaded.result, row.result) << row.length;
    EXPECT_EQ(loaded.bgl->FileSize, static_cast<int64_t>(row.length) + 1);
    // Bounds the bytes really read, which the result code alone would not reveal.
    EXPECT_LE(loaded.bgl->FileBytesRead, 2 * FilePages::kPageSize) << row.length;
    if (row.result == kBglOk) {
      EXPECT_EQ(loaded.Items(), 1u);
    }
    fs::remove(path);
  }
}

}  // namespace
}  // namespace tarnwick
