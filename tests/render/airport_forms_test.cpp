// Whole airport files of each form, loaded, linked and rendered as bgldump does: the FS9 form
// (ID 3), the FSX form (0x3C) and the later form (0xAB), with the newer forms drawn and without.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/record_bytes.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick {
namespace {

using namespace fixture;

// LEAB: 38.94847 N, 1.86304 W, 701 m, magnetic variation 1.0.
constexpr uint32_t kLeab = ((23u * 38 + 16) * 38 + 12) * 38 + 13;
constexpr uint32_t kLeabLatitude = 152267119;   // 90 - 45 x 152267119 / 2^27 = 38.94847
constexpr uint32_t kLeabLongitude = 398485634;  // 15 x 398485634 / 2^25 - 180 = -1.86304

AirportFields Leab() {
  return {.Longitude = kLeabLongitude,
          .Latitude = kLeabLatitude,
          .Altitude = 701000,
          .MagVar = 1.0f,
          .Ident = kLeab << 5};
}

const std::string kLeabValues =
    "\tlat=\"38.94847\"\r\n"
    "\tlon=\"-1.86304\"\r\n"
    "\talt=\"701.00\"\r\n"
    "\tmagvar=\"1.0\"\r\n"
    "\tident=\"LEAB\">\r\n";

std::string NameLines(const std::string& region, const std::string& country,
                      const std::string& state, const std::string& city, const std::string& name) {
  return "\tregion=\"" + region + "\"\r\n\tcountry=\"" + country + "\"\r\n\tstate=\"" + state +
         "\"\r\n\tcity=\"" + city + "\"\r\n\tname=\"" + name + "\"\r\n";
}
const std::string kNoNames = NameLines("", "", "", "", "");
const std::string kAlbacete =
    NameLines("Europe", "Spain", "Castilla-La Mancha", "Albacete", "Los Llanos");

// The airport record of each form: 3 and 0x3C with one child of ID 7, 0xAB with none.
RecordBytes AirportOfForm(uint16_t id) {
  RecordBytes record(id);
  record.Append(AirportFixedPart(Leab()));
  if (id == kFsxAirportRecordID) record.AppendZeros(4);  // a 50-byte fixed part
  if (id != kLaterAirportRecordID) record.Child(WithFixedPart(7, 10));
  return record;
}

// A name list linking LEAB twice: the first link gives the names.
std::vector<uint8_t> Names() {
  NameListLayout layout;
  layout.Tables[kRegions] = {"Europe"};
  layout.Tables[kCountries] = {"Spain"};
  layout.Tables[kStates] = {"Castilla-La Mancha"};
  layout.Tables[kCities] = {"Albacete", "Elsewhere"};
  layout.Tables[kAirportNames] = {"Los Llanos", "Second"};
  layout.Index = {{.City = 0, .Airport = 0, .Ident = kLeab << 5},
                  {.City = 1, .Airport = 1, .Ident = kLeab << 5}};
  return NameListRecord(layout);
}

std::vector<uint8_t> AirportFile(const RecordBytes& airport, bool withNames) {
  BglLayout layout;
  layout.Sections.push_back(Section(kTypeAirport, {RecordGroup({airport.Bytes()})}));
  if (withNames) layout.Sections.push_back(Section(kTypeNamelist, {RecordGroup({Names()})}));
  return BuildBgl(layout);
}

// Every record of the file rendered, after the forms are chosen.
std::string Dump(const std::vector<uint8_t>& bytes, AirportForms forms) {
  RecordingNotifier notifier;
  int32_t result = 1;
  TNewBGL bgl("airport.bgl", bytes, result, {TBGLSectionKind::AnySection}, notifier);
  EXPECT_EQ(result, 0);
  bgl.DrawAirportForms(forms);
  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "memory");
  RenderRecords(bgl, out);
  out.Close();
  return text;
}

const std::string kNameComment =
    "<!-- \r\n"
    "\tRegions:\r\n\t\tEurope\r\n"
    "\tCountries:\r\n\t\tSpain\r\n"
    "\tStates:\r\n\t\tCastilla-La Mancha\r\n"
    "\tCities:\r\n\t\tAlbacete\r\n\t\tElsewhere\r\n"
    "\tAirports:\r\n\t\tLos Llanos\r\n\t\tSecond\r\n"
    " -->\r\n"
    "\r\n";
const std::string kChild = "\t\r\n\t/>\r\n";

TEST(AirportForms, EachFormLinkedAndDrawn) {
  struct Case {
    uint16_t id;
    std::string newer;  // with the newer forms drawn
    std::string fs9;    // the FS9 form alone
  };
  const std::string block = "<Airport\r\n" + kAlbacete + kLeabValues;
  const Case cases[] = {
      {kAirportRecordID, block + kChild + "</Airport>\r\n", block + kChild + "</Airport>\r\n"},
      {kFsxAirportRecordID, block + kChild + "</Airport>\r\n", "\r\n" + kChild + "/>\r\n"},
      {kLaterAirportRecordID, block + "</Airport>\r\n", "\r\n/>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<uint8_t> file = AirportFile(AirportOfForm(c.id), true);
    EXPECT_EQ(Dump(file, AirportForms::Newer), c.newer + kNameComment);
    EXPECT_EQ(Dump(file, AirportForms::Fs9), c.fs9 + kNameComment);
  }
}

// An FSX file without a name list: the name comes from the airport's name child (0x19).
TEST(AirportForms, FsxFormWithANameChildAndNoNameList) {
  std::vector<uint8_t> name = {'L', 'o', 's', ' ', 'L', 'l', 'a', 'n', 'o', 's', 0, 0, 0};
  RecordBytes airport(kFsxAirportRecordID);
  airport.Append(AirportFixedPart(Leab())).AppendZeros(4).Child(RecordBytes(25).Append(name));
  const std::vector<uint8_t> file = AirportFile(airport, false);
  EXPECT_EQ(Dump(file, AirportForms::Newer), "<Airport\r\n" +
                                                 NameLines("", "", "", "", "Los Llanos") +
                                                 kLeabValues + "\t\r\n</Airport>\r\n");
  EXPECT_EQ(Dump(file, AirportForms::Fs9), "\r\n\t\r\n/>\r\n");
}

// A later-form record too short for the fields is drawn as any other airport-tree record.
TEST(AirportForms, LaterFormWithAShortFixedPart) {
  const std::vector<uint8_t> file = AirportFile(WithFixedPart(kLaterAirportRecordID, 30), true);
  EXPECT_EQ(Dump(file, AirportForms::Newer), "\r\n/>\r\n" + kNameComment);
}

}  // namespace
}  // namespace tarnwick
