/*
 * Checks, byte for byte, the text that airport, unknown and name-list records render. A test lays
 * out a record as raw bytes with the fixture builders, reads it back as a typed record, sets
 * render options such as name links or the airport forms on it, and renders it into a string. The
 * rendered numbers depend on the decimal separator, which is shared state: the value tests change
 * it and put '.' back afterwards. Name links are held by pointer, so the strings and the list
 * behind them must outlive the rendering.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bgl/airport.h"
#include "bgl/image.h"
#include "bgl/namelist.h"
#include "bgl/opaque.h"
#include "platform/textfile.h"
#include "render/format.h"
#include "tests/support/record_bytes.h"

namespace tarnwick {
namespace {

using fixture::AirportFields;
using fixture::AirportRecord;
using fixture::RecordBytes;
using fixture::WithFixedPart;

// An ident is a base-38 number with the first character most significant: digits count from 2 and
// letters from 12, so K is 22, S is 30, E is 16 and A is 12. Records hold it shifted left by five
// bits, which is why the tests mostly write kKsea << 5.
constexpr uint32_t kKsea = ((22u * 38 + 30) * 38 + 16) * 38 + 12;
// 47.449001 N, 122.308998 W
constexpr uint32_t kSeattleLatitude = 126913298;
// Longitude is packed * 15 / 33554432 - 180: 129052587 gives 57.691002 - 180 = -122.308998.
// Latitude runs downwards from 90: 90 - 126913298 * 45 / 134217728 = 47.449001.
constexpr uint32_t kSeattleLongitude = 129052587;

// Reads one record with a 6-byte header through the creation sequence; size overrides the
// header's size (a name list's size is its group's).
template <class T>
std::unique_ptr<T> ReadRecord(const std::vector<uint8_t>& bytes, int32_t size) {
  // The bytes must hold at least the header: a 2-byte ID at offset 0 and a 4-byte size at offset
  // 2. Both are handed to Make separately, so the image has to stand at offset 6, where the body
  // starts.
  BglImage image(bytes);
  image.Seek(6, SeekFrom::Begin);
  int32_t result = 0;
  auto record = TNewBGLItem::Make<T>(image, LoadU16(bytes, 0), size, result);
  // A failed expectation here does not stop the test, so the record is still returned and the
  // caller's own checks run too.
  EXPECT_EQ(result, 0);
  return record;
}
template <class T>
std::unique_ptr<T> ReadRecord(const std::vector<uint8_t>& bytes) {
  // Takes the size from the header itself, so a record with a falsely declared size is read with
  // that false size.
  return ReadRecord<T>(bytes, LoadI32(bytes, 2));
}

// Renders one record, children included, into a string; depth is the number of tabs an indented
// record starts with.
std::string RenderText(TNewBGLItem& record, uint8_t depth = 0) {
  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "memory");
  record.Render(out, depth);
  // Closing must come before the return: out is destroyed only after the return value has been
  // made, so anything written by its destructor could miss the result.
  out.Close();
  return text;
}

// The altitude is in thousandths, so 131000 renders as "131.00". The float nearest 12.35 lies
// slightly above it, so the variation rounds to "12.4" and not down.
AirportFields Seattle() {
  return {.Longitude = kSeattleLongitude,
          .Latitude = kSeattleLatitude,
          .Altitude = 131000,
          .MagVar = 12.35f,
          .Ident = kKsea << 5};
}

// The name attributes are written even when no name is known, each with an empty value.
const std::string kNoNames =
    "\tregion=\"\"\r\n"
    "\tcountry=\"\"\r\n"
    "\tstate=\"\"\r\n"
    "\tcity=\"\"\r\n"
    "\tname=\"\"\r\n";
// The '>' after the ident ends the start tag, so whatever follows this block is a child's line or
// the closing tag.
const std::string kSeattleValues =
    "\tlat=\"47.44900\"\r\n"
    "\tlon=\"-122.30900\"\r\n"
    "\talt=\"131.00\"\r\n"
    "\tmagvar=\"12.4\"\r\n"
    "\tident=\"KSEA\">\r\n";

TEST(AirportRender, TreeWithoutLink) {
  auto bytes =
      AirportRecord(Seattle()).Child(WithFixedPart(4, 46).Child(WithFixedPart(5, 10))).Bytes();
  auto airport = ReadRecord<TAirportBGLItem>(bytes);
  // Only direct children count: the record with ID 5 belongs to the one with ID 4. In the text
  // below, each level writes its own line, then its children, then its close at the same depth.
  ASSERT_EQ(airport->ChildCount, 1);
  EXPECT_EQ(RenderText(*airport), "<Airport\r\n" + kNoNames + kSeattleValues +
                                      "\t\r\n"
                                      "\t\t\r\n"
                                      "\t\t/>\r\n"
                                      "\t/>\r\n"
                                      "</Airport>\r\n");
}

TEST(AirportRender, WithoutChildrenStillClosesTheElement) {
  auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(Seattle()).Bytes());
  ASSERT_EQ(airport->ChildCount, 0);
  EXPECT_EQ(RenderText(*airport), "<Airport\r\n" + kNoNames + kSeattleValues + "</Airport>\r\n");
}

TEST(AirportRender, IndentsEveryLineByDepth) {
  auto airport =
      ReadRecord<TAirportBGLItem>(AirportRecord(Seattle()).Child(WithFixedPart(7, 10)).Bytes());
  std::string block = "<Airport\r\n" + kNoNames + kSeattleValues;
  // IndentLines adds tabs after each line feed but not before the first line, and also after the
  // last line feed. The expectation therefore puts two tabs in front by hand, and the resize below
  // cuts the two surplus ones from the end.
  IndentLines(block, "\t\t");
  block.resize(block.size() - 2);  // no indentation after the block's own line end
  EXPECT_EQ(RenderText(*airport, 2), "\t\t" + block +
                                         "\t\t\t\r\n"
                                         "\t\t\t/>\r\n"
                                         "\t\t</Airport>\r\n");
}

// The strings that a name link points to. A link made from these cells is valid only while they
// live, and a cell changed later shows through a link made earlier.
struct NameCells {
  std::string region = "North America", country = "United States", state = "Washington",
              city = "Seattle", name = "Seattle-Tacoma Intl";
  TAirportNameLink Link(uint32_t ident) const {
    return {ident, &region, &country, &state, &city, &name};
  }
};

// The expected text of a childless Seattle airport with the given names, inserted without any
// escaping so that a test spells out exactly the bytes it expects.
std::string LinkedBlock(const std::string& region, const std::string& country,
                        const std::string& state, const std::string& city,
                        const std::string& name) {
  return "<Airport\r\n"
         "\tregion=\"" +
         region +
         "\"\r\n"
         "\tcountry=\"" +
         country +
         "\"\r\n"
         "\tstate=\"" +
         state +
         "\"\r\n"
         "\tcity=\"" +
         city +
         "\"\r\n"
         "\tname=\"" +
         name + "\"\r\n" + kSeattleValues + "</Airport>\r\n";
}

TEST(AirportRender, NamesFromTheFirstLinkWithItsIdent) {
  auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(Seattle()).Bytes());
  // All three links carry different airport names, so picking the wrong one shows in the text. The
  // link that must not match stands first, and the two that match follow in the order that decides
  // between them.
  NameCells first, second;
  second.name = "Boeing Field";
  NameCells other;
  other.name = "Elsewhere";
  // The ident is compared in all 32 bits, so a link without the low five bits is no match.
  const NameLinkList links = {other.Link(kKsea), first.Link(kKsea << 5), second.Link(kKsea << 5)};
  // The record keeps just the address, so the list must stay alive until the last RenderText that
  // uses it.
  airport->NameLinks = &links;
  EXPECT_EQ(RenderText(*airport), LinkedBlock("North America", "United States", "Washington",
                                              "Seattle", "Seattle-Tacoma Intl"));
}

TEST(AirportRender, NoMatchingLinkOrNullFieldsGiveEmptyNames) {
  auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(Seattle()).Bytes());
  const NameLinkList none;
  airport->NameLinks = &none;
  EXPECT_EQ(RenderText(*airport), "<Airport\r\n" + kNoNames + kSeattleValues + "</Airport>\r\n");

  NameCells cells;
  // A link that matches but has null fields: those attributes come out empty, while the other
  // three still take their text from the same link.
  TAirportNameLink partial = cells.Link(kKsea << 5);
  partial.Country = nullptr;
  partial.AirportName = nullptr;
  const NameLinkList links = {partial};
  airport->NameLinks = &links;
  EXPECT_EQ(RenderText(*airport), LinkedBlock("North America", "", "Washington", "Seattle", ""));
}

TEST(AirportRender, NamesAreInsertedAsTheyAre) {
  auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(Seattle()).Bytes());
  NameCells cells;
  cells.region = std::string(1, '\0');  // an empty name of the name list
  // Quotes and angle brackets reach the attribute unchanged, so the output is not escaped as XML
  // would need. The single zero byte of the region is written too, unlike the control bytes inside
  // a longer name, which become '?'.
  cells.name = "A \"quoted\" <name>";
  const NameLinkList links = {cells.Link(kKsea << 5)};
  airport->NameLinks = &links;
  EXPECT_EQ(RenderText(*airport), LinkedBlock(std::string(1, '\0'), "United States", "Washington",
                                              "Seattle", "A \"quoted\" <name>"));
}

// A control byte in a name would end the attribute's line where the renderer does not.
TEST(AirportRender, ControlBytesInNamesAreWrittenAsStandIns) {
  auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(Seattle()).Bytes());
  NameCells cells;
  cells.city = "Sea\r\n\tname=\"forged\"";
  const NameLinkList links = {cells.Link(kKsea << 5)};
  airport->NameLinks = &links;
  EXPECT_EQ(RenderText(*airport), LinkedBlock("North America", "United States", "Washington",
                                              "Sea???name=\"forged\"", "Seattle-Tacoma Intl"));
}

// ---- The newer airport forms ----------------------------------------------------------------

// The FSX form (0x3C: 50-byte fixed part, headed children) and the later one (0xAB: the table's
// row, the whole body as fixed part, no children), with KSEA's fields at the ID-3 offsets.
fixture::RecordBytes FsxAirport() {
  // The four zero bytes complete this form's longer fixed part. Children are read from right
  // behind it, so without the padding the first child's header would be taken from the wrong
  // place.
  return fixture::RecordBytes(kFsxAirportRecordID)
      .Append(fixture::AirportFixedPart(Seattle()))
      .AppendZeros(4);
}
fixture::RecordBytes LaterAirport() {
  return fixture::RecordBytes(kLaterAirportRecordID).Append(fixture::AirportFixedPart(Seattle()));
}

// A name child (0x19) holding text, a zero byte and then more bytes.
fixture::RecordBytes NameChild(const std::string& name) {
  std::vector<uint8_t> body(name.begin(), name.end());
  body.push_back(0);
  // The byte behind the terminator shows up in the name if the reader takes the whole body instead
  // of stopping at the first zero.
  body.push_back('x');
  return fixture::RecordBytes(25).Append(body);
}

std::unique_ptr<TAirportBGLItem> Drawn(const fixture::RecordBytes& record, AirportForms forms) {
  auto airport = ReadRecord<TAirportBGLItem>(record.Bytes());
  // Forms is set after reading, so the same bytes can be drawn as an airport block or as a plain
  // record.
  airport->Forms = forms;
  return airport;
}

TEST(AirportRender, NewerFormsDrawTheAirportBlockWhenAskedFor) {
  const std::string block = "<Airport\r\n" + kNoNames + kSeattleValues;
  // 0x3C has headed children: its name child renders a line and closes silently.
  auto fsx = Drawn(FsxAirport().Child(WithFixedPart(7, 10)), AirportForms::Newer);
  // The child has ID 7, so it writes its line and a "/>", and it supplies no name.
  EXPECT_EQ(RenderText(*fsx), block + "\t\r\n\t/>\r\n</Airport>\r\n");
  auto later = Drawn(LaterAirport(), AirportForms::Newer);
  ASSERT_EQ(later->ChildCount, 0);
  EXPECT_EQ(RenderText(*later), block + "</Airport>\r\n");
  EXPECT_EQ(RenderText(*later, 2),
            "\t\t<Airport\r\n\t\t\tregion=\"\"\r\n\t\t\tcountry=\"\"\r\n\t\t\tstate=\"\"\r\n"
            "\t\t\tcity=\"\"\r\n\t\t\tname=\"\"\r\n\t\t\tlat=\"47.44900\"\r\n"
            "\t\t\tlon=\"-122.30900\"\r\n\t\t\talt=\"131.00\"\r\n\t\t\tmagvar=\"12.4\"\r\n"
            "\t\t\tident=\"KSEA\">\r\n\t\t</Airport>\r\n");
  // The FS9 form alone, as the record classes draw by default: today's lines.
  auto fs9Fsx = Drawn(FsxAirport().Child(WithFixedPart(7, 10)), AirportForms::Fs9);
  // The same bytes without the newer forms: the record writes an empty line in place of the block
  // and "/>" in place of "</Airport>", while its child renders as before.
  EXPECT_EQ(RenderText(*fs9Fsx), "\r\n\t\r\n\t/>\r\n/>\r\n");
  auto fs9Later = Drawn(LaterAirport(), AirportForms::Fs9);
  EXPECT_EQ(RenderText(*fs9Later), "\r\n/>\r\n");
}

// A later-form record whose fixed part is shorter than the 38 bytes of the fields is drawn as
// any other airport-tree record.
TEST(AirportRender, NewerFormWithAShortFixedPartIsNoBlock) {
  // 37 and 38 bytes are the two sides of the limit: one byte too few gives the plain line and
  // close, the exact length gives the block.
  auto shortLater = Drawn(WithFixedPart(kLaterAirportRecordID, 37), AirportForms::Newer);
  EXPECT_EQ(RenderText(*shortLater), "\r\n/>\r\n");
  auto justLater = Drawn(WithFixedPart(kLaterAirportRecordID, 38), AirportForms::Newer);
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // check. The values are left out of it because the fixed part is filler.
  EXPECT_EQ(RenderText(*justLater).rfind("<Airport\r\n", 0), 0u);
}

// Without a name from the name list, the FSX form takes its name from its first name child, up
// to the child's first zero byte; a name from the list comes first.
TEST(AirportRender, FsxFormTakesItsNameFromANameChild) {
  auto airport = Drawn(FsxAirport().Child(NameChild("Lakeside Field")).Child(NameChild("Other")),
                       AirportForms::Newer);
  // The two name children render a line each and close silently.
  const auto block = [](const std::string& names) {
    return "<Airport\r\n" + names + kSeattleValues + "\t\r\n\t\r\n</Airport>\r\n";
  };
  const std::string lakeside =
      "\tregion=\"\"\r\n\tcountry=\"\"\r\n\tstate=\"\"\r\n\tcity=\"\"\r\n"
      "\tname=\"Lakeside Field\"\r\n";
  EXPECT_EQ(RenderText(*airport), block(lakeside));

  NameCells cells;
  const NameLinkList named = {cells.Link(kKsea << 5)};
  airport->NameLinks = &named;
  EXPECT_EQ(RenderText(*airport),
            block("\tregion=\"North America\"\r\n\tcountry=\"United States\"\r\n"
                  "\tstate=\"Washington\"\r\n\tcity=\"Seattle\"\r\n"
                  "\tname=\"Seattle-Tacoma Intl\"\r\n"));
  // The link points to this cell, so the change takes effect without building the list again. Only
  // the name falls back to the child; the other four attributes keep the list's text.
  cells.name = std::string(1, '\0');  // an empty name of the list is no name
  EXPECT_EQ(RenderText(*airport),
            block("\tregion=\"North America\"\r\n\tcountry=\"United States\"\r\n"
                  "\tstate=\"Washington\"\r\n\tcity=\"Seattle\"\r\n"
                  "\tname=\"Lakeside Field\"\r\n"));
}

TEST(AirportRender, OtherIdsWriteALineAndSomeAClose) {
  // Id 25 has no children and closes silently; id 7 closes with "/>"; id 4 has children.
  auto record25 = ReadRecord<TAirportBGLItem>(WithFixedPart(25, 8).Bytes());
  auto record7 = ReadRecord<TAirportBGLItem>(WithFixedPart(7, 10).Bytes());
  auto record4 = ReadRecord<TAirportBGLItem>(WithFixedPart(4, 46).Bytes());
  EXPECT_EQ(RenderText(*record25, 1), "\t\r\n");
  EXPECT_EQ(RenderText(*record7, 1), "\t\r\n\t/>\r\n");
  EXPECT_EQ(RenderText(*record25), "\r\n");
  // ID 4 may have children but has none here, and still writes its close.
  EXPECT_EQ(RenderText(*record4, 2), "\t\t\r\n\t\t/>\r\n");
}

TEST(AirportRender, CountedListEntriesRenderAsEmptyElements) {
  auto record = ReadRecord<TAirportBGLItem>(fixture::CountedListRecord(26, 2).Bytes());
  ASSERT_EQ(record->ChildCount, 2);
  // Each of the two entries writes a line and a "/>" one level deeper, between the record's own
  // line and its close.
  EXPECT_EQ(RenderText(*record), "\r\n\t\r\n\t/>\r\n\t\r\n\t/>\r\n/>\r\n");
}

// Altitude and magnetic variation, with both separators.
class AirportValues : public ::testing::TestWithParam<char> {
 protected:
  void SetUp() override { SetDecimalSeparator(GetParam()); }
  // The separator outlives the test, and the other tests here expect '.', so it has to be
  // restored.
  void TearDown() override { SetDecimalSeparator('.'); }

  // The value of one attribute line of the rendered block.
  static std::string Attribute(const std::string& text, const std::string& name) {
    // The leading tab and the trailing =" make the key match a whole attribute name. The value
    // ends at the next quote, so this suits numbers but not names that contain quotes.
    const std::string key = "\t" + name + "=\"";
    const size_t start = text.find(key) + key.size();
    return text.substr(start, text.find('"', start) - start);
  }
  std::string Sep(std::string text) const {
    for (char& c : text) {
      if (c == '.') c = GetParam();
    }
    return text;
  }
};

INSTANTIATE_TEST_SUITE_P(Separators, AirportValues, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

TEST_P(AirportValues, Altitude) {
  struct Case {
    int32_t thousandths;
    std::string text;
  };
  // Values are rounded to five significant digits, then written with two decimals: 1234567 is
  // 1234.567, becomes 1234.6 and is padded to "1234.60". 99999500 is 99999.5 and rounds up to
  // 100000, whose six integer digits no longer fit, so it turns into "1E05"; 99999499 stays just
  // below that. A value that rounds to zero loses its sign: -4 gives "0.00", but -5 gives "-0.01".
  const Case cases[] = {
      {131000, "131.00"},
      {12345, "12.35"},
      {-12345, "-12.35"},
      {1234567, "1234.60"},
      {0, "0.00"},
      {-4, "0.00"},
      {-5, "-0.01"},
      {99999499, "99999.00"},
      {99999500, "1E05"},
      {123456000, "1.2346E05"},
      {-2147483647 - 1, "-2.1475E06"},
  };
  for (const Case& c : cases) {
    AirportFields fields = Seattle();
    fields.Altitude = c.thousandths;
    auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(fields).Bytes());
    EXPECT_EQ(Attribute(RenderText(*airport), "alt"), Sep(c.text)) << c.thousandths;
  }
}

TEST_P(AirportValues, MagneticVariation) {
  struct Case {
    float degrees;
    std::string text;
  };
  // Here it is three significant digits and one decimal. 12.25 and -15.75 are exact in a float, so
  // they are true ties and go away from zero. 1234.5 has four integer digits and switches to the
  // exponent form, with a one-digit exponent to match the one decimal.
  const Case cases[] = {
      {12.35f, "12.4"}, {12.25f, "12.3"},    {-15.75f, "-15.8"},
      {-0.04f, "0.0"},  {1234.5f, "1.23E3"}, {0.0f, "0.0"},
  };
  for (const Case& c : cases) {
    AirportFields fields = Seattle();
    fields.MagVar = c.degrees;
    auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(fields).Bytes());
    EXPECT_EQ(Attribute(RenderText(*airport), "magvar"), Sep(c.text)) << c.degrees;
  }
}

TEST_P(AirportValues, CoordinatesUseTheSeparator) {
  auto airport = ReadRecord<TAirportBGLItem>(AirportRecord(Seattle()).Bytes());
  const std::string text = RenderText(*airport);
  EXPECT_EQ(Attribute(text, "lat"), Sep("47.44900"));
  EXPECT_EQ(Attribute(text, "lon"), Sep("-122.30900"));
}

// An unknown record made from bytes: header (ID, size) and fixed part.
std::unique_ptr<TUnknownBGLItem> Unknown(uint16_t id, int32_t size,
                                         const std::vector<uint8_t>& fixedPart) {
  // DeclareSize replaces the size in the header without changing the bytes, which lets a test
  // state a damaged size. An honest size counts the 6 header bytes as well: 13 bytes of fixed part
  // make 19.
  return ReadRecord<TUnknownBGLItem>(RecordBytes(id).Append(fixedPart).DeclareSize(size).Bytes());
}

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

// A dump row holds up to ten bytes, first in decimal, right-aligned to three places, then after a
// tab in upper-case hex. The 13 bytes make a full row and one of three, and the short row is not
// padded.
TEST(UnknownRender, HeaderFlagAndDumpRows) {
  auto record = Unknown(0x00AB, 19, Counting(13));
  ASSERT_EQ(record->DataSize, 13);
  EXPECT_EQ(RenderText(*record),
            "<ItemID=00AB  ItemSize=19  ItemDataSize=13\r\n"
            "\tAllowsSubs=False\r\n"
            "\t  0   1   2   3   4   5   6   7   8   9 \t00 01 02 03 04 05 06 07 08 09 \r\n"
            "\t 10  11  12 \t0A 0B 0C \r\n"
            "/>\r\n");
}

TEST(UnknownRender, ExactlyOneFullRowAndDepth) {
  // Ten bytes fill one row exactly and must not start an empty second one. The values cover one,
  // two and three decimal digits to show the alignment.
  auto record = Unknown(0xF00D, 16, {255, 128, 100, 99, 10, 9, 0, 1, 2, 3});
  EXPECT_EQ(RenderText(*record, 2),
            "\t\t<ItemID=F00D  ItemSize=16  ItemDataSize=10\r\n"
            "\t\t\tAllowsSubs=False\r\n"
            "\t\t\t255 128 100  99  10   9   0   1   2   3 \tFF 80 64 63 0A 09 00 01 02 03 \r\n"
            "\t\t/>\r\n");
}

TEST(UnknownRender, NoFixedPartNoRows) {
  auto empty = Unknown(0x1234, 6, {});
  EXPECT_EQ(RenderText(*empty),
            "<ItemID=1234  ItemSize=6  ItemDataSize=0\r\n\tAllowsSubs=False\r\n/>\r\n");
  // A damaged size gives no fixed part; the size is written with its sign.
  auto negative = Unknown(0x0001, -10, {});
  EXPECT_EQ(RenderText(*negative),
            "<ItemID=0001  ItemSize=-10  ItemDataSize=0\r\n\tAllowsSubs=False\r\n/>\r\n");
}

TEST(UnknownRender, DumpStaysInsideTheBuffer) {
  auto record = Unknown(0x0002, 9, {1, 2, 3});
  // The header line reports DataSize as it stands, 25, but the rows stop after the three bytes
  // that Data really has.
  record->DataSize = 25;  // more than Data holds
  EXPECT_EQ(RenderText(*record),
            "<ItemID=0002  ItemSize=9  ItemDataSize=25\r\n"
            "\tAllowsSubs=False\r\n"
            "\t  1   2   3 \t01 02 03 \r\n"
            "/>\r\n");
}

std::vector<uint8_t> SeattleNames() {
  fixture::NameListLayout layout;
  layout.Tables[fixture::kRegions] = {"North America", "Europe"};
  layout.Tables[fixture::kCountries] = {"United States"};
  // The empty city is stored as a single zero byte and is rendered as that byte on its own line.
  layout.Tables[fixture::kCities] = {"Seattle", ""};
  layout.Tables[fixture::kAirportNames] = {"Seattle-Tacoma Intl"};
  layout.Index = {{.Ident = kKsea << 5}};
  return fixture::NameListRecord(layout);
}

// Tables without names get no heading. The zero byte is added as a std::string because a string
// literal converted to one would end at its first zero.
const std::string kSeattleComment =
    "<!-- \r\n"
    "\tRegions:\r\n"
    "\t\tNorth America\r\n"
    "\t\tEurope\r\n"
    "\tCountries:\r\n"
    "\t\tUnited States\r\n"
    "\tCities:\r\n"
    "\t\tSeattle\r\n"
    "\t\t" +
    std::string(1, '\0') +
    "\r\n"
    "\tAirports:\r\n"
    "\t\tSeattle-Tacoma Intl\r\n"
    " -->\r\n"
    "\r\n";

TEST(NamelistRender, CommentBlockAtAnyDepth) {
  const std::vector<uint8_t> bytes = SeattleNames();
  // The size is passed explicitly and covers the whole byte vector; the header's size field is not
  // consulted.
  auto names = ReadRecord<TNamelistBGLItem>(bytes, static_cast<int32_t>(bytes.size()));
  ASSERT_EQ(names->ChildCount, 1);
  // The index entries are children that render nothing.
  EXPECT_EQ(RenderText(*names), kSeattleComment);
  // The comment block ignores the depth: at 3 it is the same text as at 0, including the blank
  // line at its end.
  EXPECT_EQ(RenderText(*names, 3), kSeattleComment);
}

TEST(NamelistRender, NoNames) {
  const std::vector<uint8_t> bytes = fixture::NameListRecord({});
  auto names = ReadRecord<TNamelistBGLItem>(bytes, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(RenderText(*names, 1), "<!-- \r\n -->\r\n\r\n");
}

TEST(NamelistRender, MissingNamesAreEmptyLines) {
  const std::vector<uint8_t> bytes = SeattleNames();
  auto names = ReadRecord<TNamelistBGLItem>(bytes, static_cast<int32_t>(bytes.size()));
  // The names of all tables lie in one sequence in table order, so of the six only the first
  // region is left. The line counts still follow the tables, and each missing name gives a line
  // with tabs alone, without the zero byte of a stored empty name.
  names->Names.resize(1);  // fewer names than the counts promise
  EXPECT_EQ(RenderText(*names),
            "<!-- \r\n\tRegions:\r\n\t\tNorth America\r\n\t\t\r\n\tCountries:\r\n\t\t\r\n"
            "\tCities:\r\n\t\t\r\n\t\t\r\n\tAirports:\r\n\t\t\r\n -->\r\n\r\n");
}

TEST(NamelistRender, ControlBytesInNamesAreWrittenAsStandIns) {
  fixture::NameListLayout layout;
  layout.Tables[fixture::kRegions] = {"North\r\n\tAirports:"};
  const std::vector<uint8_t> bytes = fixture::NameListRecord(layout);
  auto names = ReadRecord<TNamelistBGLItem>(bytes, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(RenderText(*names), "<!-- \r\n\tRegions:\r\n\t\tNorth???Airports:\r\n -->\r\n\r\n");
}

TEST(NamelistRender, OtherIdsWriteNothing) {
  // The name-list class can also be given a record with another ID; it then writes nothing, not
  // even an empty line.
  auto opaque = ReadRecord<TNamelistBGLItem>(WithFixedPart(0x28, 20, 7).Bytes());
  EXPECT_EQ(RenderText(*opaque), "");
}

}  // namespace
}  // namespace tarnwick
