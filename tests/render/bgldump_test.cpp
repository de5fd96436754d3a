// Whole files: every loaded record rendered in file order, in process and through the bgldump
// program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/version.h"
#include "bgl/bgl_file.h"
#include "platform/notice.h"
#include "platform/textfile.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

constexpr uint32_t kKsea = ((22u * 38 + 30) * 38 + 16) * 38 + 12;
constexpr uint32_t kKbfi = ((22u * 38 + 13) * 38 + 17) * 38 + 20;

class SilentNotifier : public platform::Notifier {
 public:
  void Notify(std::string_view) override {}
};

std::vector<uint8_t> Airports() {
  // KSEA (linked) with a child that closes silently; KBFI has no entry in the name list.
  const std::vector<uint8_t> ksea = AirportRecord({.longitude = 129052587,
                                                   .latitude = 126913298,
                                                   .altitude = 131000,
                                                   .magvar = 12.35f,
                                                   .ident = kKsea << 5})
                                        .Child(WithFixedPart(25, 4))
                                        .Bytes();
  const std::vector<uint8_t> kbfi = AirportRecord({.longitude = 402653184,
                                                   .latitude = 268435456,
                                                   .altitude = -12345,
                                                   .magvar = -15.75f,
                                                   .ident = kKbfi << 5})
                                        .Bytes();
  return Concat({ksea, kbfi});
}

std::vector<uint8_t> Names() {
  NameListLayout layout;
  layout.tables[kRegions] = {"North America"};
  layout.tables[kCountries] = {"United States"};
  layout.tables[kStates] = {"Washington"};
  layout.tables[kCities] = {"Seattle"};
  layout.tables[kAirportNames] = {"Seattle-Tacoma Intl"};
  layout.index = {{.ident = kKsea << 5}};
  return NameListRecord(layout);
}

SectionLayout Section(uint32_t typeCode, GroupLayout group) {
  SectionLayout section;
  section.TypeCode = typeCode;
  section.Groups.push_back(std::move(group));
  return section;
}

GroupLayout Group(int32_t recordCount, std::vector<uint8_t> data) {
  GroupLayout group;
  group.RecordCount = recordCount;
  group.Data = std::move(data);
  return group;
}

// Sections of every kind that renders nothing, around the airports and the name list.
BglLayout SampleFile(std::vector<uint8_t> airportData) {
  ModelLayout model;
  model.Id = NumberedGuid(1);
  model.Name = "tree";
  model.Textures = {"bark.dds"};
  BglLayout layout;
  layout.Sections = {
      Section(kTypeVOR,
              RecordGroup({RecordBytes(19).AppendZeros(34).Child(WithFixedPart(20, 10)).Bytes()})),
      Section(kTypeAirport, Group(2, std::move(airportData))),
      Section(kTypeNDB, RecordGroup({WithFixedPart(23, 34).Bytes()})),
      Section(kTypeMarkers, RecordGroup({WithFixedPart(1, 12).Bytes()})),
      Section(kTypeBoundary, RecordGroup({WithFixedPart(1, 8).Bytes()})),
      Section(kTypeWaypoint, RecordGroup({WithFixedPart(1, 8).Bytes()})),
      Section(kTypeGeopol, RecordGroup({WithFixedPart(1, 8).Bytes()})),
      Section(kTypeScenery, RecordGroup({Record4(0x0B, Pattern(10))})),
      Section(kTypeNamelist, Group(1, Names())),
      Section(kTypeModel, ModelGroup({model})),
      Section(kTypeExclusion, ExclusionGroup(2)),
  };
  return layout;
}

std::string Block(const std::string& names, const std::string& values) {
  return "<Airport\r\n" + names + values;
}

std::string NameLines(const char* region, const char* country, const char* state, const char* city,
                      const char* name) {
  return std::string("\tregion=\"") + region + "\"\r\n\tcountry=\"" + country + "\"\r\n\tstate=\"" +
         state + "\"\r\n\tcity=\"" + city + "\"\r\n\tname=\"" + name + "\"\r\n";
}

const std::string kNoNames = NameLines("", "", "", "", "");
const std::string kKseaNames =
    NameLines("North America", "United States", "Washington", "Seattle", "Seattle-Tacoma Intl");
const std::string kKseaBlock = Block(kKseaNames,
                                     "\tlat=\"47.44900\"\r\n"
                                     "\tlon=\"-122.30900\"\r\n"
                                     "\talt=\"131.00\"\r\n"
                                     "\tmagvar=\"12.4\"\r\n"
                                     "\tident=\"KSEA\">\r\n"
                                     "\t\r\n"
                                     "</Airport>\r\n");
const std::string kKbfiValues =
    "\tlat=\"0.00000\"\r\n"
    "\tlon=\"0.00000\"\r\n"
    "\talt=\"-12.35\"\r\n"
    "\tmagvar=\"-15.8\"\r\n"
    "\tident=\"KBFI\">\r\n"
    "</Airport>\r\n";
const std::string kNameComment =
    "<!-- \r\n"
    "\tRegions:\r\n\t\tNorth America\r\n"
    "\tCountries:\r\n\t\tUnited States\r\n"
    "\tStates:\r\n\t\tWashington\r\n"
    "\tCities:\r\n\t\tSeattle\r\n"
    "\tAirports:\r\n\t\tSeattle-Tacoma Intl\r\n"
    " -->\r\n"
    "\r\n";
const std::string kWholeFile = kKseaBlock + Block(kNoNames, kKbfiValues) + kNameComment;

TEST(FileRender, EveryLoadedRecordInFileOrder) {
  SilentNotifier notifier;
  int32_t result = 1;
  const TNewBGL bgl("sample.bgl", BuildBgl(SampleFile(Airports())), result,
                    {TBGLSectionKind::AnySection}, notifier);
  ASSERT_EQ(result, 0);
  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "memory");
  for (const auto& section : bgl.Sections) {
    for (const auto& group : section->Groups) {
      for (const auto& item : group->Items) item->Render(out, 0);
    }
  }
  out.Close();
  EXPECT_EQ(text, kWholeFile);
}

// Runs the built bgldump with arguments (already quoted for the shell).
class BgldumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binDir = std::getenv("TARNWICK_BIN_DIR");
    if (binDir == nullptr) GTEST_SKIP() << "TARNWICK_BIN_DIR is not set";
    program_ = fs::path(binDir) / "bgldump";
    if (!fs::exists(program_)) GTEST_SKIP() << program_ << " not built";
    dir_ = scratch_.Root();
  }

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    EXPECT_TRUE(WriteFileBytes(path.string(), bytes));
    return path.string();
  }

  static std::string Quote(const std::string& text) { return "'" + text + "'"; }

  // The exit code; stdout_ and stderr_ hold what the program wrote.
  int Run(const std::string& arguments) {
    const fs::path out = dir_ / "stdout";
    const int code = RunTo(arguments, out);
    stdout_ = ReadAll(out);
    return code;
  }
  // The same with the standard output sent to out; stdout_ is not read.
  int RunTo(const std::string& arguments, const fs::path& out) {
    const fs::path err = dir_ / "stderr";
    const std::string command = Quote(program_.string()) + " " + arguments + " >" +
                                Quote(out.string()) + " 2>" + Quote(err.string());
    const int status = std::system(command.c_str());
    stderr_ = ReadAll(err);
    // A POSIX wait status: the exit code in bits 8..15 when the program exited normally.
    EXPECT_EQ(status & 0x7F, 0) << "terminated by a signal";
    return (status >> 8) & 0xFF;
  }

  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path program_;
  test_support::TempFolder scratch_{"tarnwick-bgldump-"};
  fs::path dir_;
  std::string stdout_;
  std::string stderr_;
};

TEST_F(BgldumpTest, RendersTheWholeFile) {
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  EXPECT_EQ(Run(Quote(file)), 0);
  EXPECT_EQ(stdout_, kWholeFile);
  EXPECT_EQ(stderr_, "");
}

TEST_F(BgldumpTest, KindsChooseTheSections) {
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  EXPECT_EQ(Run("--kinds airport,NAMELIST " + Quote(file)), 0);
  EXPECT_EQ(stdout_, kWholeFile);
  // Without the name list the airports have no names.
  EXPECT_EQ(Run("--kinds AddApt,Airport,vor " + Quote(file)), 0);
  EXPECT_EQ(stdout_, Block(kNoNames, kKseaBlock.substr(Block(kKseaNames, "").size())) +
                         Block(kNoNames, kKbfiValues));
  EXPECT_EQ(Run("--kinds Namelist " + Quote(file)), 0);
  EXPECT_EQ(stdout_, kNameComment);
  // AnySection together with another kind loads only that kind.
  EXPECT_EQ(Run(Quote(file) + " --kinds AnySection,Model"), 0);
  EXPECT_EQ(stdout_, "");
}

TEST_F(BgldumpTest, DamagedFileRendersWhatLoaded) {
  // The second airport claims more bytes than its group holds: the group fails with -5 after the
  // first airport, and the later sections (the name list) are not loaded.
  std::vector<uint8_t> airports = Airports();
  const size_t second = AirportRecord({}).Child(WithFixedPart(25, 4)).Bytes().size();
  PatchU32(airports, second + 2, 500);
  const std::string file = WriteFile("damaged.bgl", BuildBgl(SampleFile(airports)));
  EXPECT_EQ(Run(Quote(file)), 1);
  EXPECT_EQ(stdout_, Block(kNoNames, kKseaBlock.substr(Block(kKseaNames, "").size())));
  EXPECT_EQ(stderr_, "bgldump: " + file + ": result -5: " + BglResultText(-5) + "\r\n");
}

// Every Boundary or Geopol group of data size 0 raises the reader's notice; bgldump shows each
// distinct notice once, on the standard error stream.
TEST_F(BgldumpTest, EachNoticeShownOnce) {
  BglLayout layout;
  for (uint32_t type : {kTypeBoundary, kTypeGeopol, kTypeBoundary}) {
    layout.Sections.push_back(fixture::Section(type, std::vector<GroupLayout>(40)));
  }
  const std::string file = WriteFile("notices.bgl", BuildBgl(layout));
  EXPECT_EQ(Run(Quote(file)), 0);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + file + ": Boundary/Geopol\r\n");
}

TEST_F(BgldumpTest, UnreadableFiles) {
  const std::string notBgl = WriteFile("text.bgl", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(Run(Quote(notBgl)), 1);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + notBgl + ": result -1: " + BglResultText(-1) + "\r\n");

  const std::string missing = (dir_ / "missing.bgl").string();
  EXPECT_EQ(Run(Quote(missing)), 1);
  EXPECT_NE(stderr_.find("result -1"), std::string::npos);
}

TEST_F(BgldumpTest, FailedOutputIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  EXPECT_EQ(RunTo(Quote(file), "/dev/full"), 1);
  EXPECT_EQ(stderr_.rfind("bgldump: cannot write", 0), 0u) << stderr_;
}

TEST_F(BgldumpTest, HelpAndBadArguments) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_EQ(stdout_.rfind("usage: bgldump [--kinds LIST] FILE\r\n", 0), 0u);
  EXPECT_EQ(stderr_, "");
  // The version, from project(), wherever the option stands; nothing is loaded.
  for (const std::string arguments : {"--version", "missing.bgl --version"}) {
    EXPECT_EQ(Run(arguments), 0) << arguments;
    EXPECT_EQ(stdout_, "bgldump (Tarnwick) " TARNWICK_VERSION "\r\n") << arguments;
    EXPECT_EQ(stderr_, "") << arguments;
  }

  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  const std::string bad[] = {
      "",                                 // no file
      Quote(file) + " " + Quote(file),    // two files
      "--kinds",                          // no list
      Quote(file) + " --kinds",           // no list after the file
      "--kinds Airports " + Quote(file),  // not a kind name
      "--kinds Airport, " + Quote(file),  // empty name in the list
      "--kinds '' " + Quote(file),        // empty list
      "--verbose " + Quote(file),         // unknown option
  };
  for (const std::string& arguments : bad) {
    EXPECT_EQ(Run(arguments), 2) << arguments;
    EXPECT_EQ(stdout_, "") << arguments;
    EXPECT_NE(stderr_.find("usage: bgldump"), std::string::npos) << arguments;
  }
}

}  // namespace
}  // namespace tarnwick
