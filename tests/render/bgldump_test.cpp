// Whole files: every loaded record rendered in file order, in process and through the bgldump
// program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/version.h"
#include "bgl/bgl_file.h"
#include "platform/notice.h"
#include "platform/textfile.h"
#include "tests/app/program_runner.h"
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

// Runs the built bgldump, found as every end-to-end test finds its program, in a scratch folder.
class BgldumpTest : public ::testing::Test {
 protected:
  using Arguments = std::vector<std::string>;

  void SetUp() override { ASSERT_TRUE(fs::exists(program_)) << program_ << " not built"; }

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    EXPECT_TRUE(WriteFileBytes(path.string(), bytes));
    return path.string();
  }

  // The exit code; stdout_ and stderr_ hold what the program wrote.
  int Run(const Arguments& arguments, const app_test::RunOptions& options = {}) {
    const app_test::RunResult result =
        app_test::RunProgram(program_, arguments, dir_, dir_, options);
    EXPECT_FALSE(result.TimedOut);
    EXPECT_EQ(result.Signal, 0) << "terminated by a signal";
    stdout_ = result.Out;
    stderr_ = result.Err;
    return result.ExitCode;
  }

  const fs::path program_ = app_test::ProgramPath(app_test::BinDir(), "bgldump");
  test_support::TempFolder scratch_{"tarnwick-bgldump-"};
  const fs::path dir_ = scratch_.Root();
  std::string stdout_;
  std::string stderr_;
};

TEST_F(BgldumpTest, RendersTheWholeFile) {
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  EXPECT_EQ(Run({file}), 0);
  EXPECT_EQ(stdout_, kWholeFile);
  EXPECT_EQ(stderr_, "");
}

TEST_F(BgldumpTest, KindsChooseTheSections) {
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  EXPECT_EQ(Run({"--kinds", "airport,NAMELIST", file}), 0);
  EXPECT_EQ(stdout_, kWholeFile);
  // Without the name list the airports have no names.
  EXPECT_EQ(Run({"--kinds", "AddApt,Airport,vor", file}), 0);
  EXPECT_EQ(stdout_, Block(kNoNames, kKseaBlock.substr(Block(kKseaNames, "").size())) +
                         Block(kNoNames, kKbfiValues));
  EXPECT_EQ(Run({"--kinds", "Namelist", file}), 0);
  EXPECT_EQ(stdout_, kNameComment);
  // AnySection together with another kind loads only that kind.
  EXPECT_EQ(Run({file, "--kinds", "AnySection,Model"}), 0);
  EXPECT_EQ(stdout_, "");
}

TEST_F(BgldumpTest, DamagedFileRendersWhatLoaded) {
  // The second airport claims more bytes than its group holds: the group fails with -5 after the
  // first airport, and the later sections (the name list) are not loaded.
  std::vector<uint8_t> airports = Airports();
  const size_t second = AirportRecord({}).Child(WithFixedPart(25, 4)).Bytes().size();
  PatchU32(airports, second + 2, 500);
  const std::string file = WriteFile("damaged.bgl", BuildBgl(SampleFile(airports)));
  EXPECT_EQ(Run({file}), 1);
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
  EXPECT_EQ(Run({file}), 0);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + file + ": Boundary/Geopol\r\n");
}

TEST_F(BgldumpTest, UnreadableFiles) {
  const std::string notBgl = WriteFile("text.bgl", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(Run({notBgl}), 1);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + notBgl + ": result -1: " + BglResultText(-1) + "\r\n");

  const std::string missing = (dir_ / "missing.bgl").string();
  EXPECT_EQ(Run({missing}), 1);
  EXPECT_NE(stderr_.find("result -1"), std::string::npos);
}

// Each argument reaches the program as it was given, whatever blanks, quotes and backslashes it
// holds, and a wildcard is not expanded (sample.bgl would match): each names a file that is not
// there, which the message repeats.
TEST_F(BgldumpTest, ArgumentsReachTheProgramUnchanged) {
  WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  const std::string names[] = {
      "name with blanks.bgl",           "\"quoted\".bgl", "a \"b\" c.bgl", "trailing backslash \\",
      "backslashes\\\\\\\"and a quote", "*.bgl",          "sample?bgl",
  };
  for (const std::string& name : names) {
    EXPECT_EQ(Run({name}), 1) << name;
    EXPECT_EQ(stderr_, "bgldump: " + name + ": result -1: " + BglResultText(-1) + "\r\n");
  }
}

#ifdef __linux__
TEST_F(BgldumpTest, FailedOutputIsReported) {
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  app_test::RunOptions toFullDevice;
  toFullDevice.OutFile = "/dev/full";
  EXPECT_EQ(Run({file}, toFullDevice), 1);
  EXPECT_EQ(stderr_.rfind("bgldump: cannot write", 0), 0u) << stderr_;
}
#endif

TEST_F(BgldumpTest, HelpAndBadArguments) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(stdout_.rfind("usage: bgldump [--kinds LIST] FILE\r\n", 0), 0u);
  EXPECT_EQ(stderr_, "");
  // The version, from project(), wherever the option stands; nothing is loaded.
  for (const Arguments& arguments :
       {Arguments{"--version"}, Arguments{"missing.bgl", "--version"}}) {
    const std::string shown = ::testing::PrintToString(arguments);
    EXPECT_EQ(Run(arguments), 0) << shown;
    EXPECT_EQ(stdout_, "bgldump (Tarnwick) " TARNWICK_VERSION "\r\n") << shown;
    EXPECT_EQ(stderr_, "") << shown;
  }

  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  const Arguments bad[] = {
      {},                             // no file
      {file, file},                   // two files
      {"--kinds"},                    // no list
      {file, "--kinds"},              // no list after the file
      {"--kinds", "Airports", file},  // not a kind name
      {"--kinds", "Airport,", file},  // empty name in the list
      {"--kinds", "", file},          // empty list
      {"--verbose", file},            // unknown option
  };
  for (const Arguments& arguments : bad) {
    const std::string shown = ::testing::PrintToString(arguments);
    EXPECT_EQ(Run(arguments), 2) << shown;
    EXPECT_EQ(stdout_, "") << shown;
    EXPECT_NE(stderr_.find("usage: bgldump"), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace tarnwick
