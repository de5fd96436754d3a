// Whole files: every loaded record rendered in file order, in process and through the bgldump
// program.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/version.h"
#include "bgl/bgl_file.h"
#include "platform/notice.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "tests/app/program_runner.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/gltf_builder.h"
#include "tests/support/placement_bytes.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

constexpr uint32_t kKsea = ((22u * 38 + 30) * 38 + 16) * 38 + 12;
constexpr uint32_t kKbfi = ((22u * 38 + 13) * 38 + 17) * 38 + 20;

// What bgldump writes after a file's name when the load fails.
const std::string kNotBglFile =
    ": result -1: not a BGL file of this format, or it cannot be opened\r\n";
const std::string kBadGroup = ": result -5: records do not add up to their group\r\n";

class SilentNotifier : public platform::Notifier {
 public:
  void Notify(std::string_view) override {}
};

std::vector<uint8_t> Airports() {
  // KSEA (linked) with a child that closes silently; KBFI has no entry in the name list.
  const std::vector<uint8_t> ksea = AirportRecord({.Longitude = 129052587,
                                                   .Latitude = 126913298,
                                                   .Altitude = 131000,
                                                   .MagVar = 12.35f,
                                                   .Ident = kKsea << 5})
                                        .Child(WithFixedPart(25, 4))
                                        .Bytes();
  const std::vector<uint8_t> kbfi = AirportRecord({.Longitude = 402653184,
                                                   .Latitude = 268435456,
                                                   .Altitude = -12345,
                                                   .MagVar = -15.75f,
                                                   .Ident = kKbfi << 5})
                                        .Bytes();
  return Concat({ksea, kbfi});
}

std::vector<uint8_t> Names() {
  NameListLayout layout;
  layout.Tables[kRegions] = {"North America"};
  layout.Tables[kCountries] = {"United States"};
  layout.Tables[kStates] = {"Washington"};
  layout.Tables[kCities] = {"Seattle"};
  layout.Tables[kAirportNames] = {"Seattle-Tacoma Intl"};
  layout.Index = {{.Ident = kKsea << 5}};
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
const std::string kKseaValues =
    "\tlat=\"47.44900\"\r\n"
    "\tlon=\"-122.30900\"\r\n"
    "\talt=\"131.00\"\r\n"
    "\tmagvar=\"12.4\"\r\n"
    "\tident=\"KSEA\">\r\n";
// As earlier versions write it, the name child is a line of one tab.
const std::string kKseaBlock = Block(kKseaNames, kKseaValues + "\t\r\n</Airport>\r\n");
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
  RenderRecords(bgl, out);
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

// The sample file as text for a person: KSEA's name child leaves no line.
const std::string kKseaPlainBlock = Block(kKseaNames, kKseaValues + "</Airport>\r\n");
const std::string kPlainWholeFile = kKseaPlainBlock + Block(kNoNames, kKbfiValues) + kNameComment;

TEST_F(BgldumpTest, RendersTheWholeFile) {
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  EXPECT_EQ(Run({file}), 0);
  EXPECT_EQ(stdout_, kPlainWholeFile);
  EXPECT_EQ(stderr_, "");
  // As earlier versions wrote it: a line for the name child.
  EXPECT_EQ(Run({"--fs9", file}), 0);
  EXPECT_EQ(stdout_, kWholeFile);
  EXPECT_EQ(stderr_, "");
}

TEST_F(BgldumpTest, KindsChooseTheSections) {
  const std::string file = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  for (const bool earlier : {false, true}) {
    const auto run = [&](Arguments arguments) {
      if (earlier) arguments.insert(arguments.begin(), "--fs9");
      return Run(arguments);
    };
    const std::string& ksea = earlier ? kKseaBlock : kKseaPlainBlock;
    EXPECT_EQ(run({"--kinds", "airport,NAMELIST", file}), 0);
    EXPECT_EQ(stdout_, ksea + Block(kNoNames, kKbfiValues) + kNameComment);
    // Without the name list the airports have no names.
    EXPECT_EQ(run({"--kinds", "AddApt,Airport,vor", file}), 0);
    EXPECT_EQ(stdout_, Block(kNoNames, ksea.substr(Block(kKseaNames, "").size())) +
                           Block(kNoNames, kKbfiValues));
    EXPECT_EQ(run({"--kinds", "Namelist", file}), 0);
    EXPECT_EQ(stdout_, kNameComment);
    // AnySection together with another kind loads only that kind.
    EXPECT_EQ(run({file, "--kinds", "AnySection,Model"}), 0);
    EXPECT_EQ(stdout_, "");
  }
}

TEST_F(BgldumpTest, DamagedFileRendersWhatLoaded) {
  // The second airport claims more bytes than its group holds: the group fails with -5 after the
  // first airport, and the later sections (the name list) are not loaded.
  std::vector<uint8_t> airports = Airports();
  const size_t second = AirportRecord({}).Child(WithFixedPart(25, 4)).Bytes().size();
  PatchU32(airports, second + 2, 500);
  const std::string file = WriteFile("damaged.bgl", BuildBgl(SampleFile(airports)));
  EXPECT_EQ(Run({file}), 1);
  EXPECT_EQ(stdout_, Block(kNoNames, kKseaPlainBlock.substr(Block(kKseaNames, "").size())));
  EXPECT_EQ(stderr_, "bgldump: " + file + kBadGroup);
  EXPECT_EQ(Run({"--fs9", file}), 1);
  EXPECT_EQ(stdout_, Block(kNoNames, kKseaBlock.substr(Block(kKseaNames, "").size())));
  EXPECT_EQ(stderr_, "bgldump: " + file + kBadGroup);
}

// An empty name of the name list is stored as one zero byte: as text it is empty, and earlier
// versions wrote the byte.
TEST_F(BgldumpTest, EmptyNamesAreEmpty) {
  NameListLayout names;
  names.Tables[kRegions] = {""};
  names.Tables[kAirportNames] = {"Boeing Field"};
  names.Index = {{.Ident = kKbfi << 5}};
  BglLayout layout;
  layout.Sections = {Section(kTypeAirport, Group(1, AirportRecord({.Ident = kKbfi << 5}).Bytes())),
                     Section(kTypeNamelist, Group(1, NameListRecord(names)))};
  const std::string file = WriteFile("empty names.bgl", BuildBgl(layout));
  for (const bool earlier : {false, true}) {
    const std::string stored = earlier ? std::string(1, '\0') : "";
    EXPECT_EQ(Run(earlier ? Arguments{"--fs9", file} : Arguments{file}), 0);
    EXPECT_NE(stdout_.find("\tregion=\"" + stored + "\"\r\n"), std::string::npos) << stdout_;
    EXPECT_NE(stdout_.find("\tname=\"Boeing Field\"\r\n"), std::string::npos) << stdout_;
    EXPECT_NE(stdout_.find("\tRegions:\r\n\t\t" + stored + "\r\n\tAirports:"), std::string::npos)
        << stdout_;
    EXPECT_EQ(stdout_.find('\0') != std::string::npos, earlier);
  }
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
  EXPECT_EQ(stderr_, "bgldump: " + file + ": Boundary/Geopol\r\nbgldump: " + file +
                         ": nothing drawn; its sections: Boundary, Geopol\r\n");
}

// Each file that does not load says why, and earlier versions' text stays with --fs9.
TEST_F(BgldumpTest, UnreadableFiles) {
  ByteWriter older;
  WriteHeader(older, {.Marker = 0x0001});
  BglLayout big;
  big.Sections = {Section(kTypeModel, ModelGroup({}))};
  big.PadTo = 800000;
  struct Case {
    std::string name;
    std::optional<std::vector<uint8_t>> bytes;  // none: no such file
    std::string reason;                         // what follows "result "
    std::string earlier;                        // the line's end with --fs9
  };
  const std::string tooLarge = ": result -99: file too large\r\n";
  const Case cases[] = {
      {"text.bgl", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'},
       "-1: marker 0x6568: not a BGL file of this format", kNotBglFile},
      {"older.bgl", older.Take(), "-1: marker 0x0001: an older format, which is not read",
       kNotBglFile},
      {"short.bgl", std::vector<uint8_t>{0x01}, "-1: too short for a BGL file", kNotBglFile},
      {"missing.bgl", std::nullopt, "-1: cannot be opened: ", kNotBglFile},
  };
  for (const Case& c : cases) {
    const std::string file = c.bytes ? WriteFile(c.name, *c.bytes) : (dir_ / c.name).string();
    EXPECT_EQ(Run({file}), 1) << c.name;
    EXPECT_EQ(stdout_, "") << c.name;
    const std::string said = "bgldump: " + file + ": result " + c.reason;
    EXPECT_EQ(stderr_.substr(0, said.size()), said) << c.name;
    if (c.bytes) {
      EXPECT_EQ(stderr_, said + "\r\n") << c.name;
    } else {  // the host's reason follows; it differs from host to host
      EXPECT_GT(stderr_.size(), said.size() + 2) << stderr_;
    }

    EXPECT_EQ(Run({"--fs9", file}), 1) << c.name;
    EXPECT_EQ(stderr_, "bgldump: " + file + c.earlier) << c.name;
  }

  // A file of 720,896 bytes or more is read, and refused as earlier versions did with --fs9.
  const std::string file = WriteFile("big.bgl", BuildBgl(big));
  EXPECT_EQ(Run({"--models", file}), 0);
  EXPECT_EQ(stdout_, "BGL file:," + file + "\r\n");
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Run({"--fs9", file}), 1);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + file + tooLarge);
  // Past what the format's offsets reach, a file is refused either way (a sparse file).
  std::error_code error;
  fs::resize_file(file, uint64_t{1} << 32, error);
  if (error) GTEST_SKIP() << "no sparse file of 4 GiB here";
  EXPECT_EQ(Run({file}), 1);
  EXPECT_EQ(stderr_, "bgldump: " + file +
                         ": result -99: file too large: 4,294,967,296 bytes, and files of "
                         "4,294,967,296 bytes or more are not read\r\n");
  EXPECT_EQ(Run({"--fs9", file}), 1);
  EXPECT_EQ(stderr_, "bgldump: " + file + tooLarge);
  fs::remove(file);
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
    EXPECT_EQ(Run({"--fs9", name}), 1) << name;
    EXPECT_EQ(stderr_, "bgldump: " + name + kNotBglFile);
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

// An airport file of the FSX form: drawn by default, today's text with --fs9.
TEST_F(BgldumpTest, NewerAirportFormsUnlessFs9) {
  RecordBytes fsx(kFsxAirportRecordID);
  fsx.Append(AirportFixedPart({.Longitude = 129052587,
                               .Latitude = 126913298,
                               .Altitude = 131000,
                               .MagVar = 12.35f,
                               .Ident = kKsea << 5}))
      .AppendZeros(4)
      .Child(WithFixedPart(7, 10));
  BglLayout layout;
  layout.Sections = {Section(kTypeAirport, Group(1, fsx.Bytes())),
                     Section(kTypeNamelist, Group(1, Names()))};
  const std::string file = WriteFile("fsx.bgl", BuildBgl(layout));
  EXPECT_EQ(Run({file}), 0);
  EXPECT_EQ(stdout_, Block(kKseaNames, kKseaValues + "</Airport>\r\n") + kNameComment);
  EXPECT_EQ(Run({"--fs9", file}), 0);
  EXPECT_EQ(stdout_, "\r\n\t\r\n\t/>\r\n/>\r\n" + kNameComment);
  // The FS9 form is drawn either way.
  const std::string fs9File = WriteFile("sample.bgl", BuildBgl(SampleFile(Airports())));
  EXPECT_EQ(Run({"--fs9", fs9File}), 0);
  EXPECT_EQ(stdout_, kWholeFile);
}

// A file of an airport section and a model section, with the positions the builder gives them:
// the header, the table at 0x38, the two group tables after it, then the groups' data.
struct TwoSectionFile {
  std::vector<uint8_t> bytes;
  size_t airportSize = 0;
  size_t modelSize = 0;
};
TwoSectionFile AirportAndModels() {
  ModelLayout tree{GuidFromText("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E807}"),
                   10,
                   "tree",
                   {"bark.dds", "LEAF.dds"},
                   {}};
  ModelLayout hut{GuidFromText("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E808}"), 9, "hut", {}, {}};
  TwoSectionFile file;
  const std::vector<uint8_t> airport = AirportRecord({.Ident = kKsea << 5}).Bytes();
  const GroupLayout models = ModelGroup({tree, hut});
  file.airportSize = airport.size();
  file.modelSize = models.Data.size();
  BglLayout layout;
  layout.Sections = {Section(kTypeAirport, Group(1, airport)), Section(kTypeModel, models)};
  file.bytes = BuildBgl(layout);
  return file;
}

TEST_F(BgldumpTest, SectionsShowTheHeaderTheTableAndTheGroups) {
  const TwoSectionFile made = AirportAndModels();
  const std::string file = WriteFile("two.bgl", made.bytes);
  const std::string header =
      "header: word 0x1992, section table at 0x00000038, sections 2, values "
      "0x00000000 0x00000000, size " +
      std::to_string(made.bytes.size()) + "\r\n";
  const std::string airportEntry =
      "section 0: Airport, type 0x03, groups 1, group table at 0x00000060, size 16";
  const std::string modelEntry =
      "section 1: Model, type 0x2B, groups 1, group table at 0x00000070, size 16";
  const std::string airportGroups =
      "groups of section 0 (Airport):\r\n"
      "\tgroup 0: records 1 (1 loaded), data at 0x00000080, size " +
      std::to_string(made.airportSize) + "\r\n";
  char modelsAt[11];
  std::snprintf(modelsAt, sizeof modelsAt, "0x%08zX", 0x80 + made.airportSize);
  const std::string modelGroups =
      "groups of section 1 (Model):\r\n\tgroup 0: records 2 (2 loaded), "
      "data at " +
      std::string(modelsAt) + ", size " + std::to_string(made.modelSize) + "\r\n";
  EXPECT_EQ(Run({"--sections", file}), 0);
  EXPECT_EQ(stdout_, header + airportEntry + ": walked\r\n" + modelEntry + ": walked\r\n" +
                         airportGroups + modelGroups);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Run({"--fs9", "--sections", file}), 0);
  EXPECT_EQ(stdout_,
            header + airportEntry + "\r\n" + modelEntry + "\r\n" + airportGroups + modelGroups);
  // With other kinds loaded, their sections show no groups.
  EXPECT_EQ(Run({"--kinds", "Airport", "--sections", file}), 0);
  EXPECT_EQ(stdout_, header + airportEntry + ": walked\r\n" + modelEntry +
                         ": kept, not walked\r\n" + airportGroups +
                         "groups of section 1 (Model): none loaded\r\n");
  EXPECT_EQ(Run({"--kinds", "Airport", "--sections", "--fs9", file}), 0);
  EXPECT_EQ(stdout_, header + airportEntry + "\r\n" + modelEntry + "\r\n" + airportGroups +
                         "groups of section 1 (Model): none loaded\r\n");

  // A file cut inside the second group table shows what loaded, then the result: the airport
  // group's data lies beyond the cut (-5), so the model section's groups are never read.
  const std::string cut =
      WriteFile("cut.bgl", std::vector<uint8_t>(made.bytes.begin(), made.bytes.begin() + 0x70 + 8));
  for (const bool earlier : {false, true}) {
    EXPECT_EQ(Run(earlier ? Arguments{"--fs9", "--sections", cut} : Arguments{"--sections", cut}),
              1);
    EXPECT_EQ(stdout_.rfind("header: word 0x1992", 0), 0u) << stdout_;
    EXPECT_NE(stdout_.find(modelEntry), std::string::npos) << stdout_;
    EXPECT_NE(stdout_.find("groups of section 1 (Model): none loaded"), std::string::npos);
    EXPECT_EQ(stderr_, "bgldump: " + cut + kBadGroup);
  }
}

// Sections of type codes the reader does not map (waypoint indexes, terrain vectors, newer model
// libraries) around the airport section: listed as unknown and passed over, so the airport section
// stands and the file loads. The earlier reading takes the first of them for the airport section.
TEST_F(BgldumpTest, UnknownSectionTypesArePassedOver) {
  // Records that do not add up as airport records: the size claims more than the group holds.
  const std::vector<uint8_t> notAirports = Record6(0x0101, 400, Pattern(10));
  BglLayout layout;
  layout.Sections = {
      Section(0x65, Group(1, notAirports)),         Section(kTypeAirport, Group(2, Airports())),
      Section(0x2A, Group(1, notAirports)),         Section(kTypeNamelist, Group(1, Names())),
      Section(kTypeAirport, Group(1, notAirports)), Section(0x30, Group(1, notAirports))};
  const std::string file = WriteFile("mixed.bgl", BuildBgl(layout));
  EXPECT_EQ(Run({file}), 0);
  EXPECT_EQ(stdout_, kPlainWholeFile);
  EXPECT_EQ(stderr_, "");

  EXPECT_EQ(Run({"--sections", file}), 0);
  const std::string fates[] = {"terrain vectors (not read), type 0x65",
                               "Airport, type 0x03",
                               "unknown type, type 0x2A",
                               "Namelist, type 0x27",
                               "Airport, type 0x03",
                               "model bounds (not read), type 0x30"};
  const char* const ends[] = {"passed over", "walked",      "passed over",
                              "walked",      "passed over", "passed over"};
  for (size_t i = 0; i < std::size(fates); ++i) {
    const std::string line = "section " + std::to_string(i) + ": " + fates[i];
    const size_t at = stdout_.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << stdout_;
    const size_t end = stdout_.find("\r\n", at);
    EXPECT_EQ(stdout_.substr(end - std::strlen(ends[i]), std::strlen(ends[i])), ends[i]) << line;
  }
  EXPECT_NE(stdout_.find("groups of section 1 (Airport):\r\n\tgroup 0: records 2 (2 loaded)"),
            std::string::npos);
  EXPECT_EQ(stdout_.find("groups of section 0"), std::string::npos) << stdout_;

  // Earlier versions' reading: the 0x65 section is the Airport section, and fails as one.
  EXPECT_EQ(Run({"--fs9", file}), 1);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + file + kBadGroup);
  // Loading other kinds alone, it loads either way.
  EXPECT_EQ(Run({"--fs9", "--kinds", "Namelist", file}), 0);
  EXPECT_EQ(stdout_, kNameComment);
}

TEST_F(BgldumpTest, ModelsAsTheScanListsThem) {
  const std::string file = WriteFile("two.bgl", AirportAndModels().bytes);
  const std::string twoModels = "BGL file:," + file + "\r\n" +
                                "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E807},FS10,tree\r\n"
                                "required textures:\r\nbark.dds\r\nLEAF.dds\r\n"
                                "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E808},FS9,hut\r\n";
  EXPECT_EQ(Run({"--models", file}), 0);
  EXPECT_EQ(stdout_, twoModels);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Run({"--fs9", "--models", file}), 0);
  EXPECT_EQ(stdout_, twoModels);

  // A Prepar3D model: its name and textures, format P3D; unread, as FS-1, with --fs9.
  const std::string p3d =
      WriteFile("p3d.bgl", LibraryFile({{GuidFromText("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E809}"),
                                         20,
                                         "mast",
                                         {"steel.dds", "Paint.DDS"},
                                         {}}}));
  EXPECT_EQ(Run({"--models", p3d}), 0);
  EXPECT_EQ(stdout_, "BGL file:," + p3d +
                         "\r\n{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E809},P3D,mast\r\n"
                         "required textures:\r\nsteel.dds\r\nPaint.DDS\r\n");
  EXPECT_EQ(Run({"--fs9", "--models", p3d}), 0);
  EXPECT_EQ(stdout_, "BGL file:," + p3d + "\r\n{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E809},FS-1,\r\n");

  // Names that need quotes as fields: quoted as tarnwick.csv quotes them, as stored with --fs9.
  const std::string odd =
      WriteFile("a,b.bgl", LibraryFile({{GuidFromText("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E80A}"),
                                         10,
                                         "bo,\"h;use",
                                         {"x,y.dds", "q\"t.dds"},
                                         {}}}));
  const std::string guid = "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E80A}";
  EXPECT_EQ(Run({"--models", odd}), 0);
  EXPECT_EQ(stdout_, "BGL file:,\"" + odd + "\"\r\n" + guid +
                         ",FS10,\"bo,\"\"h;use\"\r\nrequired textures:\r\n\"x,y.dds\"\r\n"
                         "\"q\"\"t.dds\"\r\n");
  EXPECT_EQ(Run({"--fs9", "--models", odd}), 0);
  EXPECT_EQ(stdout_, "BGL file:," + odd + "\r\n" + guid +
                         ",FS10,bo,\"h;use\r\nrequired textures:\r\nx,y.dds\r\nq\"t.dds\r\n");

  // A library file has nothing else to draw: the default says where its models are.
  EXPECT_EQ(Run({p3d}), 0);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + p3d +
                         ": nothing to draw but library objects; \"bgldump --models\" lists "
                         "them\r\n");
  EXPECT_EQ(Run({"--fs9", p3d}), 0);
  EXPECT_EQ(stderr_, "");
  // Without model data: nothing, and a note; a damaged file: nothing, and its result.
  BglLayout airportOnly;
  airportOnly.Sections = {Section(kTypeAirport, Group(2, Airports()))};
  const std::string airports = WriteFile("airports.bgl", BuildBgl(airportOnly));
  EXPECT_EQ(Run({"--models", airports}), 0);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_, "bgldump: " + airports + ": no model-data section\r\n");
  const std::string notBgl = WriteFile("text.bgl", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(Run({"--models", notBgl}), 1);
  EXPECT_EQ(stdout_, "");
  EXPECT_EQ(stderr_,
            "bgldump: " + notBgl + ": result -1: marker 0x6568: not a BGL file of this format\r\n");
}

// The placements of a Scenery section, one line each where the section's records stand; other
// records of the section draw nothing, and --fs9 draws none.
TEST_F(BgldumpTest, PlacementsDrawnUnlessFs9) {
  const PlacementFields atKsea{.Longitude = 129052587,
                               .Latitude = 126913298,
                               .Altitude = 131000,
                               .Heading = 0x4000,
                               .Object = GuidFromText("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E807}")};
  const PlacementFields turned{.Longitude = 402653184,
                               .Latitude = 268435456,
                               .Altitude = -12345,
                               .Heading = 0xFFFF,
                               .Object = GuidFromText("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E808}"),
                               .Scale = 0.75f};
  PlacementFields unscaled = atKsea;
  unscaled.Object = GuidFromText("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E809}");
  const std::string atKseaLine =
      "<Placement lat=\"47.44900\" lon=\"-122.30900\" alt=\"131.00\" heading=\"90.00\" "
      "scale=\"1.000\" guid=\"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E807}\"/>\r\n";
  const std::string turnedLine =
      "<Placement lat=\"0.00000\" lon=\"0.00000\" alt=\"-12.35\" heading=\"359.99\" "
      "scale=\"0.750\" guid=\"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E808}\"/>\r\n";
  // A record of 62 bytes ends inside the scale, which is then left out.
  const std::string unscaledLine =
      "<Placement lat=\"47.44900\" lon=\"-122.30900\" alt=\"131.00\" heading=\"90.00\" "
      "guid=\"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E809}\"/>\r\n";

  BglLayout layout = SampleFile(Airports());
  layout.Sections[7] = Section(
      kTypeScenery,
      RecordGroup({PlacementRecord(atKsea), Record4(0x0C, Pattern(60)), PlacementRecord(turned),
                   Record4(0x0B, Pattern(10)), PlacementRecord(unscaled, 62)}));
  const std::string file = WriteFile("placed.bgl", BuildBgl(layout));
  EXPECT_EQ(Run({file}), 0);
  EXPECT_EQ(stdout_, kKseaPlainBlock + Block(kNoNames, kKbfiValues) + atKseaLine + turnedLine +
                         unscaledLine + kNameComment);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Run({"--kinds", "Scenery", file}), 0);
  EXPECT_EQ(stdout_, atKseaLine + turnedLine + unscaledLine);
  EXPECT_EQ(Run({"--fs9", file}), 0);
  EXPECT_EQ(stdout_, kWholeFile);
  EXPECT_EQ(stderr_, "");

  // A file that ends inside its last placement, even past its GUID: the record is not drawn.
  BglLayout last;
  last.Sections = {
      Section(kTypeScenery, RecordGroup({PlacementRecord(atKsea), PlacementRecord(turned)}))};
  const std::vector<uint8_t> whole = BuildBgl(last);
  const std::string cutFile =
      WriteFile("cut.bgl", std::vector<uint8_t>(whole.begin(), whole.end() - 3));
  EXPECT_EQ(Run({cutFile}), 0);
  EXPECT_EQ(stdout_, atKseaLine);
}

// A file that loads and draws nothing says so, with the sections it holds; --fs9 keeps silent.
TEST_F(BgldumpTest, SaysWhenNothingIsDrawn) {
  const auto file = [](std::vector<SectionLayout> sections) {
    BglLayout layout;
    layout.Sections = std::move(sections);
    return BuildBgl(layout);
  };
  const SectionLayout vor =
      Section(kTypeVOR,
              RecordGroup({RecordBytes(19).AppendZeros(34).Child(WithFixedPart(20, 10)).Bytes()}));
  const SectionLayout ndb = Section(kTypeNDB, RecordGroup({WithFixedPart(23, 34).Bytes()}));
  ModelLayout model;
  model.Id = NumberedGuid(1);
  model.Name = "tree";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Arguments options;
    std::string sections;
  };
  const Case cases[] = {
      {"navaids.bgl", file({vor, ndb, vor}), {}, "VOR, NDB"},
      {"terrain.bgl", file({fixture::Section(0x65, {})}), {}, "type 0x65 (not read)"},
      {"objects.bgl",
       file({Section(kTypeScenery, RecordGroup({Record4(0x0C, Pattern(60))})),
             Section(kTypeExclusion, ExclusionGroup(1))}),
       {},
       "Scenery, Exclusion"},
      {"airport.bgl",
       file({Section(kTypeAirport, Group(2, Airports())), Section(kTypeNamelist, Group(1, Names())),
             Section(kTypeAirport, Group(2, Airports()))}),
       {"--kinds", "VOR"},
       "Airport (not loaded), Namelist (not loaded)"},
      {"library and navaid.bgl",
       file({Section(kTypeModel, ModelGroup({model})), vor}),
       {},
       "Model (\"bgldump --models\" lists it), VOR"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteFile(c.name, c.bytes);
    Arguments arguments = c.options;
    arguments.push_back(path);
    EXPECT_EQ(Run(arguments), 0) << c.name;
    EXPECT_EQ(stdout_, "") << c.name;
    EXPECT_EQ(stderr_, "bgldump: " + path + ": nothing drawn; its sections: " + c.sections + "\r\n")
        << c.name;
    arguments.insert(arguments.begin(), "--fs9");
    EXPECT_EQ(Run(arguments), 0) << c.name;
    EXPECT_EQ(stdout_, "") << c.name;
    EXPECT_EQ(stderr_, "") << c.name;
  }
}

// A library of the newest simulators: glTF models listed as the scan lists them, their LOD files,
// the model bounds beside the model data, and a file of any size; earlier versions' reading keeps
// its text.
TEST_F(BgldumpTest, GltfModelsTheirLodFilesAndLargeFiles) {
  const std::string hangar = "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E80B}";
  // The model bounds' section beside the model data, as the newest files have it.
  const std::vector<uint8_t> bytes =
      PiecesLibrary(
          {{GuidFromText(hangar),
            SimpleGltfModel(GuidFromText(hangar), "lszf-hangar4",
                            {{"ROOF.PNG.DDS", "sub/wall.dds"}, {"roof.png.dds"}}, 1 << 20)}},
          {0x30})
          .Flat();
  ASSERT_GT(bytes.size(), 720896u);
  const std::string file = WriteFile("LSZF-assets.BGL", bytes);
  const std::string fileLine = "BGL file:," + file + "\r\n";

  EXPECT_EQ(Run({"--models", file}), 0);
  EXPECT_EQ(stdout_, fileLine + hangar +
                         ",MSFS,lszf-hangar4\r\nrequired textures:\r\nROOF.PNG.DDS\r\n"
                         "sub/wall.dds\r\n");
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Run({"--lods", file}), 0);
  EXPECT_EQ(stdout_, fileLine + hangar +
                         ",MSFS,lszf-hangar4\r\nLOD files:\r\nlszf-hangar4_LOD0.gltf\r\n"
                         "lszf-hangar4_LOD1.gltf\r\n");
  EXPECT_EQ(Run({"--sections", file}), 0);
  EXPECT_NE(stdout_.find("section 1: model bounds (not read), type 0x30"), std::string::npos)
      << stdout_;
  EXPECT_EQ(Run({file}), 0);
  EXPECT_EQ(stdout_, "");

  // Earlier versions refuse the file for its size, and read no glTF model.
  const std::string tooLarge = ": result -99: file too large\r\n";
  for (const Arguments& arguments :
       {Arguments{"--fs9", "--models", file}, Arguments{"--fs9", file}}) {
    EXPECT_EQ(Run(arguments), 1);
    EXPECT_EQ(stdout_, "");
    EXPECT_EQ(stderr_, "bgldump: " + file + tooLarge);
  }
  const std::string small = WriteFile(
      "small.bgl", PiecesLibrary({{GuidFromText(hangar),
                                   SimpleGltfModel(GuidFromText(hangar), "h", {{"a.dds"}})}})
                       .Flat());
  EXPECT_EQ(Run({"--fs9", "--models", small}), 0);
  EXPECT_EQ(stdout_, "BGL file:," + small + "\r\n" + hangar + ",FS-1,\r\n");
}

TEST_F(BgldumpTest, HelpAndBadArguments) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(
      stdout_.rfind(
          "usage: bgldump [--kinds LIST] [--fs9 | --sections | --models | --lods] FILE\r\n", 0),
      0u);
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
      {},                                      // no file
      {file, file},                            // two files
      {"--kinds"},                             // no list
      {file, "--kinds"},                       // no list after the file
      {"--kinds", "Airports", file},           // not a kind name
      {"--kinds", "Airport,", file},           // empty name in the list
      {"--kinds", "", file},                   // empty list
      {"--verbose", file},                     // unknown option
      {"--sections", "--models", file},        // two outputs
      {"--models", "--kinds", "Model", file},  // the models load model data alone
      {"--lods", "--models", file},            // two outputs
      {"--lods", "--kinds", "Model", file},    // the LOD files likewise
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
