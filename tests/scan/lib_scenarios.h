#pragma once
// Scenery trees for whole scans, built by the fixture builder, each with the exact reports that a
// scan of it gives. Shared by the in-process scan tests (every host) and the tests of the tarnwick
// binary (POSIX).

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "platform/dir.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/byte_writer.h"
#include "tests/support/gltf_builder.h"
#include "tests/support/placement_bytes.h"

namespace tarnwick::scan_scenarios {

namespace fs = std::filesystem;

inline std::string Lines(std::initializer_list<std::string> lines);
inline std::string PlacementReport(std::initializer_list<std::string> entries);

// The bytes of the four reports; a tree that places nothing has a placement report of its two
// lines.
struct Reports {
  std::string Report;
  std::string Guids;
  std::string Textures;
  std::string Placements = PlacementReport({});
  bool operator==(const Reports&) const = default;
};

// For a failing test: the four texts.
inline void PrintTo(const Reports& reports, std::ostream* out) {
  *out << "{\n"
       << reports.Report << "---\n"
       << reports.Guids << "---\n"
       << reports.Textures << "---\n"
       << reports.Placements << "}";
}

// Each text followed by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string GuidReport(std::initializer_list<std::string> entries) {
  return Lines({"Tarnwick - GUID occurence list", "GUID,occurences,BGL files"}) + Lines(entries);
}

inline std::string TextureReport(std::initializer_list<std::string> names) {
  return Lines({"Tarnwick - texture list"}) + Lines(names);
}

inline std::string PlacementReport(std::initializer_list<std::string> entries) {
  return Lines({"Tarnwick - placed library objects", "GUID,placements,libraries,BGL files"}) +
         Lines(entries);
}

// The part of a scan's summary that counts the library files it reported.
inline std::string SummaryOfReported(int reported) {
  return " met, " + std::to_string(reported) +
         (reported == 1 ? " library file" : " library files") + " reported with ";
}

// The banner, with the version the build sets, and the blank line after it.
inline const std::string kBanner =
    " Tarnwick V" TARNWICK_VERSION
    " - library object and texture check for FS9 and FSX scenery\r\n\r\n";

// The console output of a completed scan that handled dots files.
inline std::string ConsoleOfScan(int dots) {
  return kBanner + " Scanning files...\r\n" + std::string(static_cast<size_t>(dots), '.') +
         "\r\n Done!\r\n\r\n";
}

// Paths as the scan writes them: the scan root (ending in the host separator) followed by a path
// written with "/" between its parts.
class ScanPaths {
 public:
  explicit ScanPaths(std::string root) : root_(std::move(root)) {}
  std::string operator()(std::string_view relative) const {
    std::string path = root_;
    for (char c : relative) {
      if (c == '/') {
        path += platform::kPathSeparator;
      } else {
        path += c;
      }
    }
    return path;
  }

 private:
  std::string root_;
};

// The scan root of a tree: its path with the host separator appended.
inline std::string ScanRoot(const fs::path& tree) {
  return tree.string() + platform::kPathSeparator;
}

struct Scenario {
  const char* Name;
  // Builds the tree below tree; may put files in cwd, the scan's current folder.
  void (*Build)(const fs::path& tree, const fs::path& cwd);
  int Dots;  // files handled
  Reports (*Expected)(const ScanPaths& path);
};

// ---- Building blocks ------------------------------------------------------------------------

inline void PutBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline void PutText(const fs::path& file, std::string_view text) {
  PutBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

// A texture file; only its presence matters.
inline void PutTexture(const fs::path& file) {
  PutText(file, "texture");
}

// A file of exactly size bytes: the bytes, then zeros (sparse where the file system can).
inline void PutSized(const fs::path& file, const std::vector<uint8_t>& bytes, uintmax_t size) {
  PutBytes(file, bytes);
  fs::resize_file(file, size);
}

inline const std::string kGuid1 = "{11111111-2222-3333-4444-555555555501}";
inline const std::string kGuid2 = "{11111111-2222-3333-4444-555555555502}";
inline const std::string kGuid3 = "{ABCDEF01-2345-6789-ABCD-EF0123456789}";
inline const std::string kZeroGuid = "{00000000-0000-0000-0000-000000000000}";

inline fixture::ModelLayout Model(const std::string& guid, int version, std::string name,
                                  std::vector<std::string> textures = {}) {
  return {fixture::GuidFromText(guid), version, std::move(name), std::move(textures), {}};
}

inline void PutLibrary(const fs::path& file, const std::vector<fixture::ModelLayout>& models) {
  PutBytes(file, fixture::LibraryFile(models));
}

// A file of one Model section made of the given groups.
inline std::vector<uint8_t> ModelSectionFile(std::vector<fixture::GroupLayout> groups) {
  fixture::BglLayout layout;
  layout.Sections.push_back(fixture::Section(fixture::kTypeModel, std::move(groups)));
  return fixture::BuildBgl(layout);
}

// A file that places the objects, one placement each (an object listed twice is placed twice),
// and holds these models in a library of its own (none: an airport file).
inline void PutPlacing(const fs::path& file, const std::vector<std::string>& placed,
                       const std::vector<fixture::ModelLayout>& models = {}) {
  std::vector<fixture::Guid> objects;
  for (const std::string& guid : placed) objects.push_back(fixture::GuidFromText(guid));
  fixture::BglLayout layout = fixture::AirportWithPlacements(objects);
  if (!models.empty()) {
    layout.Sections.push_back(fixture::Section(fixture::kTypeModel, {fixture::ModelGroup(models)}));
  }
  PutBytes(file, fixture::BuildBgl(layout));
}

// ---- The scenarios --------------------------------------------------------------------------

// Two library files, one in a subfolder of the other's scenery folder: both take the area's
// texture folder. GUID 1 stands twice in the first file and once in the second.
inline void BuildAreaTree(const fs::path& tree, const fs::path&) {
  PutTexture(tree / "texture" / "global.dds");
  PutTexture(tree / "texture" / "both.dds");
  PutTexture(tree / "area" / "texture" / "local.dds");
  PutTexture(tree / "area" / "texture" / "both.dds");
  PutLibrary(tree / "area" / "scenery" / "lib.bgl",
             {Model(kGuid1, 10, "hangar", {"local.dds", "global.dds", "lost.dds", "both.dds"}),
              Model(kGuid2, 9, "tower"), Model(kGuid1, 10, "hangar")});
  PutLibrary(tree / "area" / "scenery" / "sub" / "more.bgl",
             {Model(kGuid1, 9, "hangar nine", {"local.dds"})});
}

inline Reports ExpectAreaTree(const ScanPaths& p) {
  const std::string lib = p("area/scenery/lib.bgl");
  const std::string more = p("area/scenery/sub/more.bgl");
  return {Lines({"BGL file:," + lib, kGuid1 + ",FS10,hangar", "required textures:",
                 "local.dds,found", "global.dds,found", "lost.dds,missing", "both.dds,found",
                 kGuid2 + ",FS9,tower", kGuid1 + ",FS10,hangar", "BGL file:," + more,
                 kGuid1 + ",FS9,hangar nine", "required textures:", "local.dds,found"}),
          GuidReport({kGuid1 + ",3," + lib + ";" + lib + ";" + more, kGuid2 + ",1," + lib}),
          TextureReport({"both.dds", "global.dds", "local.dds", "lost.dds"})};
}

// Only a folder written "scenery" in lower case gives a local texture folder, and the first such
// folder decides. Without one, the first test is made on the bare name in the current folder.
inline void BuildSceneryCase(const fs::path& tree, const fs::path& cwd) {
  PutTexture(cwd / "here.dds");
  PutTexture(tree / "texture" / "global.dds");
  const fs::path top = tree / "Scenery" / "Top";
  PutLibrary(top / "top.bgl", {Model(kGuid1, 10, "top", {"here.dds", "global.dds", "world.dds"})});
  PutTexture(top / "World" / "texture" / "world.dds");
  PutTexture(top / "World" / "scenery" / "inner" / "texture" / "inner.dds");
  PutLibrary(top / "World" / "scenery" / "world.bgl",
             {Model(kGuid2, 10, "world", {"world.dds", "here.dds"})});
  PutLibrary(top / "World" / "scenery" / "inner" / "scenery" / "inner.bgl",
             {Model(kGuid3, 10, "inner", {"world.dds", "inner.dds"})});
}

inline Reports ExpectSceneryCase(const ScanPaths& p) {
  const std::string top = p("Scenery/Top/top.bgl");
  const std::string world = p("Scenery/Top/World/scenery/world.bgl");
  const std::string inner = p("Scenery/Top/World/scenery/inner/scenery/inner.bgl");
  return {
      Lines({"BGL file:," + top, kGuid1 + ",FS10,top", "required textures:", "here.dds,found",
             "global.dds,found", "world.dds,missing", "BGL file:," + world, kGuid2 + ",FS10,world",
             "required textures:", "world.dds,found", "here.dds,missing", "BGL file:," + inner,
             kGuid3 + ",FS10,inner", "required textures:", "world.dds,found", "inner.dds,missing"}),
      GuidReport({kGuid1 + ",1," + top, kGuid2 + ",1," + world, kGuid3 + ",1," + inner}),
      TextureReport({"global.dds", "here.dds", "inner.dds", "world.dds"})};
}

// Names on disk that differ from the texture names in letter case, in the file name and in the
// folder names; an upper-case file name matched by the mask. The list keeps the first spelling.
inline void BuildLetterCase(const fs::path& tree, const fs::path&) {
  PutTexture(tree / "TEXTURE" / "Global.DDS");
  PutTexture(tree / "Area" / "Texture" / "bark.dds");
  PutTexture(tree / "Area" / "Texture" / "LEAF.DDS");
  PutLibrary(tree / "Area" / "scenery" / "TREES.BGL",
             {Model(kGuid1, 10, "oak", {"BARK.DDS", "Leaf.dds", "global.dds"}),
              Model(kGuid2, 9, "birch", {"bark.dds", "leaf.DDS", "Zebra.dds"})});
}

inline Reports ExpectLetterCase(const ScanPaths& p) {
  const std::string trees = p("Area/scenery/TREES.BGL");
  return {Lines({"BGL file:," + trees, kGuid1 + ",FS10,oak", "required textures:", "BARK.DDS,found",
                 "Leaf.dds,found", "global.dds,found", kGuid2 + ",FS9,birch",
                 "required textures:", "bark.dds,found", "leaf.DDS,found", "Zebra.dds,missing"}),
          GuidReport({kGuid1 + ",1," + trees, kGuid2 + ",1," + trees}),
          TextureReport({"BARK.DDS", "global.dds", "Leaf.dds", "Zebra.dds"})};
}

inline const std::string kLongTexture = std::string(60, 'w') + ".dds";  // fills its 64-byte field

// Empty and full-width names, an unrecognised RIFF form (FS-1) and model data that is no RIFF
// file at all (FS0).
inline void BuildNames(const fs::path& tree, const fs::path&) {
  PutTexture(tree / "area" / "texture" / kLongTexture);
  fixture::ModelLayout notRiff = Model(kGuid3, 10, "ignored");
  notRiff.Mdl = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
  PutLibrary(tree / "area" / "scenery" / "names.bgl",
             {Model(kGuid1, 10, "", {"", kLongTexture}), Model(kGuid2, 7, "odd form"), notRiff});
}

inline Reports ExpectNames(const ScanPaths& p) {
  const std::string names = p("area/scenery/names.bgl");
  return {Lines({"BGL file:," + names, kGuid1 + ",FS10,", "required textures:", ",missing",
                 kLongTexture + ",found", kGuid2 + ",FS-1,", kGuid3 + ",FS0,"}),
          GuidReport({kGuid1 + ",1," + names, kGuid2 + ",1," + names, kGuid3 + ",1," + names}),
          TextureReport({"", kLongTexture})};
}

// Every kind of file the scan skips, between two handled files, and a handled one just below the
// size limit. GUID 1 stands in both outer files.
inline void BuildSkipped(const fs::path& tree, const fs::path&) {
  using namespace fixture;
  const fs::path folder = tree / "s" / "scenery";
  PutLibrary(tree / "s" / "first.bgl", {Model(kGuid1, 10, "first")});

  PutText(folder / "text.bgl", "not a BGL file at all");
  PutBytes(folder / "empty.bgl", {});
  BglLayout old;
  old.Header.Marker = 0x0001;  // the older format
  old.Sections.push_back(Section(kTypeModel, {ModelGroup({Model(kGuid2, 10, "old")})}));
  PutBytes(folder / "old format.bgl", BuildBgl(old));
  BglLayout noSections;
  noSections.Header.SectionCount = 0;
  noSections.KeepSectionCount = true;
  PutBytes(folder / "no sections.bgl", BuildBgl(noSections));
  std::vector<uint8_t> library = LibraryFile({Model(kGuid2, 10, "cut")});
  PutBytes(folder / "cut table.bgl", std::vector<uint8_t>(library.begin(), library.begin() + 68));
  PutBytes(folder / "cut groups.bgl", std::vector<uint8_t>(library.begin(), library.begin() + 84));
  GroupLayout unaccounted;  // no records, yet 5 bytes of data
  unaccounted.Data = Pattern(5);
  PutBytes(folder / "bad sum.bgl", ModelSectionFile({unaccounted}));
  PutSized(folder / "large.bgl", library, uintmax_t{1} << 32);
  BglLayout airport;
  airport.Sections.push_back(Section(kTypeAirport, {RecordGroup({Record6(0x3, Pattern(40))})}));
  PutBytes(folder / "airport.bgl", BuildBgl(airport));
  fs::create_directories(folder / "folder.bgl");

  PutSized(folder / "limit.bgl", LibraryFile({Model(kGuid3, 9, "at the limit")}),
           static_cast<uintmax_t>(720895));
  PutLibrary(folder / "deeper" / "last.bgl", {Model(kGuid1, 9, "last")});
}

inline Reports ExpectSkipped(const ScanPaths& p) {
  const std::string first = p("s/first.bgl");
  const std::string limit = p("s/scenery/limit.bgl");
  const std::string last = p("s/scenery/deeper/last.bgl");
  return {Lines({"BGL file:," + first, kGuid1 + ",FS10,first", "BGL file:," + limit,
                 kGuid3 + ",FS9,at the limit", "BGL file:," + last, kGuid1 + ",FS9,last"}),
          GuidReport({kGuid1 + ",2," + first + ";" + last, kGuid3 + ",1," + limit}),
          TextureReport({})};
}

// Model sections that the reader accepts without the models they declare: one without groups, a
// group that declares no records, and a group that declares 1000 records in a file of 116 bytes,
// which could hold no more than 116 / 24 + 1 = 5 entries: the reader makes those five (the first
// as written, four past the end as zeros, all without RIFF data) and the scan lists them.
inline void BuildMissingModels(const fs::path& tree, const fs::path&) {
  using namespace fixture;
  const fs::path folder = tree / "g";
  PutBytes(folder / "no groups.bgl", ModelSectionFile({}));
  GroupLayout none;
  none.RecordCount = -1;
  PutBytes(folder / "sub" / "no records.bgl", ModelSectionFile({none}));
  ByteWriter entry;
  WriteModelEntry(entry, GuidFromText(kGuid1), 0, 0);
  GroupLayout overstated;
  overstated.RecordCount = 1000;
  overstated.Data = entry.Take();
  const std::vector<uint8_t> bytes = ModelSectionFile({overstated});
  PutBytes(folder / "sub" / "sub" / "overstated.bgl", bytes);
}

inline Reports ExpectMissingModels(const ScanPaths& p) {
  const std::string overstated = p("g/sub/sub/overstated.bgl");
  const std::string zero = kZeroGuid + ",FS0,";
  return {
      Lines({"BGL file:," + p("g/no groups.bgl"), "BGL file:," + p("g/sub/no records.bgl"),
             "BGL file:," + overstated, kGuid1 + ",FS0,", zero, zero, zero, zero}),
      GuidReport({kGuid1 + ",1," + overstated, kZeroGuid + ",4," + overstated + ";" + overstated +
                                                   ";" + overstated + ";" + overstated}),
      TextureReport({})};
}

// A file of two Model sections, the first with two groups: only the first group of the first
// section is listed, tallied and looked up, though the reader loads them all.
inline void BuildFirstGroupOnly(const fs::path& tree, const fs::path&) {
  using namespace fixture;
  const fs::path local = tree / "m" / "texture";
  for (const char* texture : {"listed.dds", "group.dds", "section.dds"})
    PutTexture(local / texture);
  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeModel, {ModelGroup({Model(kGuid1, 10, "listed", {"listed.dds"})}),
                           ModelGroup({Model(kGuid2, 10, "second group", {"group.dds"})})}));
  layout.Sections.push_back(
      Section(kTypeModel, {ModelGroup({Model(kGuid3, 9, "second section", {"section.dds"})})}));
  PutBytes(tree / "m" / "scenery" / "sections.bgl", BuildBgl(layout));
}

inline Reports ExpectFirstGroupOnly(const ScanPaths& p) {
  const std::string file = p("m/scenery/sections.bgl");
  return {Lines({"BGL file:," + file, kGuid1 + ",FS10,listed",
                 "required textures:", "listed.dds,found"}),
          GuidReport({kGuid1 + ",1," + file}), TextureReport({"listed.dds"})};
}

// Texture names that are not plain file names are never looked up, although a lookup would find
// a file; they are written and listed as they stand. A plain name that names a folder is missing.
inline void BuildSafeForm(const fs::path& tree, const fs::path&) {
  const fs::path local = tree / "x" / "texture";
  PutTexture(local / "inner.dds");
  PutTexture(local / "sub" / "inner.dds");
  PutTexture(local / "a" / "inner.dds");
  PutTexture(tree / "texture" / "up.dds");
#ifndef _WIN32
  // Plain file names here, which would match the names below if they were looked up.
  PutTexture(local / "a\\inner.dds");
  PutTexture(local / "C:inner.dds");
#endif
  PutLibrary(tree / "x" / "scenery" / "safe.bgl",
             {Model(kGuid1, 10, "paths",
                    {"sub/inner.dds", "a\\inner.dds", "C:inner.dds", "../../texture/up.dds", ".",
                     "..", "sub", "inner.dds"})});
}

inline Reports ExpectSafeForm(const ScanPaths& p) {
  const std::string safe = p("x/scenery/safe.bgl");
  return {Lines({"BGL file:," + safe, kGuid1 + ",FS10,paths",
                 "required textures:", "sub/inner.dds,missing", "a\\inner.dds,missing",
                 "C:inner.dds,missing", "../../texture/up.dds,missing", ".,missing", "..,missing",
                 "sub,missing", "inner.dds,found"}),
          GuidReport({kGuid1 + ",1," + safe}),
          TextureReport({".", "..", "../../texture/up.dds", "a\\inner.dds", "C:inner.dds",
                         "inner.dds", "sub", "sub/inner.dds"})};
}

// A report field as the reports write it: in double quotes with each '"' doubled when it holds
// one of specials, else as it stands.
inline std::string Field(std::string_view text, std::string_view specials = "\",") {
  if (text.find_first_of(specials) == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

// Control bytes inside names from the file: each is written as "?", so no name can end a line or
// forge one; the texture list sorts and merges the names as they stand. A name that holds a comma
// is a quoted field.
inline const std::string kForgingTexture = "a\r\nBGL file:,fake.bgl";

inline void BuildControlBytes(const fs::path& tree, const fs::path&) {
  PutLibrary(tree / "c" / "scenery" / "c.bgl",
             {Model(kGuid1, 10, "line\nbreak", {kForgingTexture, "tab\there.dds"})});
}

inline Reports ExpectControlBytes(const ScanPaths& p) {
  const std::string file = p("c/scenery/c.bgl");
  return {Lines({"BGL file:," + file, kGuid1 + ",FS10,line?break", "required textures:",
                 "\"a??BGL file:,fake.bgl\",missing", "tab?here.dds,missing"}),
          GuidReport({kGuid1 + ",1," + file}),
          TextureReport({"\"a??BGL file:,fake.bgl\"", "tab?here.dds"})};
}

// Names that hold '"', ',' or ';': each field that holds '"' or ',' is quoted, with '"' doubled;
// the GUID list's path list, joined by ';', is quoted as a whole for ';' as well. Windows file
// names hold no '"': those are names from the file.
inline const std::string kQuoteModel = "bo,\"h;use";

inline void BuildQuotedFields(const fs::path& tree, const fs::path&) {
  const fs::path smith = tree / "Smith, John";
  PutTexture(smith / "texture" / "tile, dark.dds");
  PutTexture(tree / "texture" / "semi;colon.dds");
  PutLibrary(tree / "semi;colon" / "scenery" / "c.bgl", {Model(kGuid3, 9, "plain")});
  PutLibrary(
      smith / "scenery" / "a,b.bgl",
      {Model(kGuid1, 10, kQuoteModel, {"tile, dark.dds", "\"quoted\".dds", "semi;colon.dds"})});
  PutLibrary(smith / "scenery" / "sub" / "b.bgl", {Model(kGuid1, 9, "second")});
}

inline Reports ExpectQuotedFields(const ScanPaths& p) {
  const std::string semi = p("semi;colon/scenery/c.bgl");
  const std::string ab = p("Smith, John/scenery/a,b.bgl");
  const std::string b = p("Smith, John/scenery/sub/b.bgl");
  return {Lines({"BGL file:," + Field(semi), kGuid3 + ",FS9,plain", "BGL file:," + Field(ab),
                 kGuid1 + ",FS10," + Field(kQuoteModel),
                 "required textures:", "\"tile, dark.dds\",found", "\"\"\"quoted\"\".dds\",missing",
                 "semi;colon.dds,found", "BGL file:," + Field(b), kGuid1 + ",FS9,second"}),
          GuidReport(
              {kGuid3 + ",1," + Field(semi, "\",;"), kGuid1 + ",2," + Field(ab + ";" + b, "\",;")}),
          TextureReport({"\"\"\"quoted\"\".dds\"", "semi;colon.dds", "\"tile, dark.dds\""})};
}

// Names that are the report's own headings: quoted, so that no name stands for a heading (a
// texture named "BGL file:" would otherwise write the line of a file named "missing").
inline void BuildHeadingNames(const fs::path& tree, const fs::path&) {
  PutLibrary(tree / "h" / "scenery" / "h.bgl",
             {Model(kGuid1, 10, "BGL file:", {"BGL file:", "required textures:", "BGL file: x"})});
}

inline Reports ExpectHeadingNames(const ScanPaths& p) {
  const std::string file = p("h/scenery/h.bgl");
  return {Lines({"BGL file:," + file, kGuid1 + ",FS10,\"BGL file:\"", "required textures:",
                 "\"BGL file:\",missing", "\"required textures:\",missing", "BGL file: x,missing"}),
          GuidReport({kGuid1 + ",1," + file}),
          TextureReport({"BGL file:", "BGL file: x", "required textures:"})};
}

// Placed objects: an airport file and a library file place them; GUIDs that two libraries hold,
// that one holds and that none holds; a file that does not load places nothing. One line per
// GUID placed, in the order first placed, with every placement and each file that places it
// once.
inline const std::string kUnheldGuid = "{99999999-8888-7777-6666-555555555599}";

inline void BuildPlacements(const fs::path& tree, const fs::path&) {
  PutPlacing(tree / "Area" / "scenery" / "airport.bgl", {kGuid1, kGuid2, kGuid1, kUnheldGuid});
  PutPlacing(tree / "Area" / "scenery" / "lib.bgl", {kGuid2}, {Model(kGuid1, 10, "hangar")});
  std::vector<uint8_t> cut =
      fixture::BuildBgl(fixture::AirportWithPlacements({fixture::GuidFromText(kGuid3)}));
  cut.resize(cut.size() - 30);  // its section table points past the end
  cut[0] = 0x02;                // and its marker is wrong too: it does not load
  PutBytes(tree / "Other" / "scenery" / "broken.bgl", cut);
  PutLibrary(tree / "Other" / "scenery" / "lib2.bgl",
             {Model(kGuid1, 10, "hangar two"), Model(kGuid2, 9, "tower")});
}

inline Reports ExpectPlacements(const ScanPaths& p) {
  const std::string airport = p("Area/scenery/airport.bgl");
  const std::string lib = p("Area/scenery/lib.bgl");
  const std::string lib2 = p("Other/scenery/lib2.bgl");
  return {Lines({"BGL file:," + lib, kGuid1 + ",FS10,hangar", "BGL file:," + lib2,
                 kGuid1 + ",FS10,hangar two", kGuid2 + ",FS9,tower"}),
          GuidReport({kGuid1 + ",2," + lib + ";" + lib2, kGuid2 + ",1," + lib2}), TextureReport({}),
          PlacementReport({kGuid1 + ",2,2," + airport, kGuid2 + ",2,1," + airport + ";" + lib,
                           kUnheldGuid + ",1,0," + airport})};
}

// A library of the newest simulators: glTF models named by their XML, their textures the images
// of every LOD once each (letter case aside, the first spelling kept), found below the package's
// TEXTURE folder beside the library (in any letter case, in a folder below it too), else a plain
// name in the area's or the global texture folder. A path that could lead out of the folder is
// never looked up.
inline const std::string kHangar = "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E80B}";
inline const std::string kShed = "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E80C}";

inline void BuildGltfPackage(const fs::path& tree, const fs::path&) {
  const fs::path assets = tree / "pkg" / "scenery" / "LSZF-Assets";
  const std::vector<std::pair<fixture::Guid, fixture::Pieces>> models = {
      {fixture::GuidFromText(kHangar),
       fixture::SimpleGltfModel(fixture::GuidFromText(kHangar), "lszf-hangar4",
                                {{"ROOF.PNG.DDS", "roofs/Tile.dds", "moss.dds"},
                                 {"roof.png.dds", "grass.dds", "lost.dds"}},
                                uint64_t{1} << 20)},
      {fixture::GuidFromText(kShed),
       fixture::SimpleGltfModel(
           fixture::GuidFromText(kShed), "shed",
           {{"../escape.dds", "/abs.dds", "C:/drive.dds", "a\\b.dds", "roofs/../escape.dds"}})},
  };
  // Both libraries are larger than the whole-file read of small files.
  PutBytes(assets / "LSZF-assets.BGL", fixture::PiecesLibrary(models, {0x30}).Flat());
  PutBytes(tree / "pkg" / "scenery" / "older.bgl",
           fixture::PiecesLibrary({{fixture::GuidFromText(kGuid3),
                                    fixture::MdlxModel("big and old", {"moss.dds"}, 800000)}})
               .Flat());
  PutTexture(assets / "Texture" / "roof.png.DDS");
  PutTexture(assets / "Texture" / "ROOFS" / "TILE.DDS");
  PutTexture(assets / "escape.dds");
  PutTexture(assets / "abs.dds");
  PutTexture(tree / "pkg" / "texture" / "moss.dds");
  PutTexture(tree / "texture" / "grass.dds");
}

inline Reports ExpectGltfPackage(const ScanPaths& p) {
  const std::string file = p("pkg/scenery/LSZF-Assets/LSZF-assets.BGL");
  const std::string older = p("pkg/scenery/older.bgl");
  return {Lines({"BGL file:," + older, kGuid3 + ",FS10,big and old", "required textures:",
                 "moss.dds,found", "BGL file:," + file, kHangar + ",MSFS,lszf-hangar4",
                 "required textures:", "ROOF.PNG.DDS,found", "roofs/Tile.dds,found",
                 "moss.dds,found", "grass.dds,found", "lost.dds,missing", kShed + ",MSFS,shed",
                 "required textures:", "../escape.dds,missing", "/abs.dds,missing",
                 "C:/drive.dds,missing", "a\\b.dds,missing", "roofs/../escape.dds,missing"}),
          GuidReport({kGuid3 + ",1," + older, kHangar + ",1," + file, kShed + ",1," + file}),
          TextureReport({"../escape.dds", "/abs.dds", "a\\b.dds", "C:/drive.dds", "grass.dds",
                         "lost.dds", "moss.dds", "ROOF.PNG.DDS", "roofs/../escape.dds",
                         "roofs/Tile.dds"})};
}

// A name in Windows-1252, as BGL files and the reports hold it, as a path of the host's file
// system: its characters in UTF-16 on Windows (a narrow path there would be read as Latin-1), in
// UTF-8 on POSIX. Knows ASCII, the Latin-1 letters and the euro sign, which the scenarios use.
inline fs::path OnDisk(std::string_view cp1252) {
  std::u32string characters;
  for (const char c : cp1252) {
    const auto byte = static_cast<unsigned char>(c);
    characters += byte == 0x80 ? U'\u20AC' : static_cast<char32_t>(byte);
  }
#ifdef _WIN32
  std::u16string units(characters.begin(), characters.end());
  return fs::path(units);
#else
  std::string utf8;
  for (const char32_t character : characters) {
    if (character < 0x80) {
      utf8 += static_cast<char>(character);
    } else if (character < 0x800) {
      utf8 += static_cast<char>(0xC0 | (character >> 6));
      utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (character >> 12));
      utf8 += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
  }
  return fs::path(utf8);
#endif
}

// Names outside ASCII, as real scenery holds them: texture names in Windows-1252 find their files
// whatever the case of the name on disk, trailing dots and spaces are dropped as Windows drops
// them, paths are written in Windows-1252, and a folder's files come in the order Windows lists
// them (upper-cased UTF-16: "_" after the letters, "\xE4" after "z").
inline std::string OrderGuid(int n) {
  return "{11111111-2222-3333-4444-5555555555A" + std::to_string(n) + "}";
}

inline void BuildNonAscii(const fs::path& tree, const fs::path&) {
  const fs::path cafe = tree / OnDisk("Caf\xE9");
  for (const char* texture : {"\xC4.DDS", "\xC9T\xC9.dds", "\xDF.dds", "\x80.dds", "t.dds"}) {
    PutTexture(cafe / "texture" / OnDisk(texture));
  }
  PutLibrary(cafe / "scenery" / "lib.bgl",
             {Model(kGuid1, 10, "caf\xE9",
                    {"\xE4.dds", "\xE9t\xE9.dds", "\xDF.dds", "\x80.dds", "t.dds.", "t.dds ",
                     "missing\xFC.dds", "SS.dds"})});
  int n = 0;
  for (const char* name : {"z.bgl", "\xE4.bgl", "_x.bgl", "B.bgl", "a.bgl"}) {
    ++n;
    PutLibrary(tree / "order" / OnDisk(name), {Model(OrderGuid(n), 9, "order")});
  }
}

inline Reports ExpectNonAscii(const ScanPaths& p) {
  const std::string lib = p("Caf\xE9/scenery/lib.bgl");
  std::string blocks =
      Lines({"BGL file:," + lib, kGuid1 + ",FS10,caf\xE9", "required textures:", "\xE4.dds,found",
             "\xE9t\xE9.dds,found", "\xDF.dds,found", "\x80.dds,found", "t.dds.,found",
             "t.dds ,found", "missing\xFC.dds,missing", "SS.dds,missing"});
  std::string guids = Lines({kGuid1 + ",1," + lib});
  // Made as z, \xE4, _x, B, a (GUIDs 1 to 5); listed as a, B, z, _x, \xE4.
  const std::pair<const char*, int> listed[] = {
      {"a.bgl", 5}, {"B.bgl", 4}, {"z.bgl", 1}, {"_x.bgl", 3}, {"\xE4.bgl", 2}};
  for (const auto& [name, n] : listed) {
    const std::string file = p(std::string("order/") + name);
    blocks += Lines({"BGL file:," + file, OrderGuid(n) + ",FS9,order"});
    guids += Lines({OrderGuid(n) + ",1," + file});
  }
  // "SS.dds" is "\xDF.dds" to the comparison (ss), though not to the file system.
  return {blocks, GuidReport({}) + guids,
          TextureReport({"\x80.dds", "\xE4.dds", "\xE9t\xE9.dds", "missing\xFC.dds", "\xDF.dds",
                         "t.dds ", "t.dds."})};
}

// A tree made to stress the order of a scan on several threads: many small files in many areas,
// files that do not load between the library files, airport files that place objects, GUIDs shared
// across folders, texture spellings that differ in letter case from area to area (the first met
// must stay), areas with and without local texture folders, and more distinct GUIDs than one piece
// of the GUID report's lines holds (GuidTally::kPiece).
inline void BuildOrderStress(const fs::path& tree) {
  uint32_t state = 12345;  // a fixed sequence: the same tree on every run
  const auto next = [&state](uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  };
  const auto spelled = [&](std::string name) {
    for (char& c : name) {
      if (next(3) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
  };
  for (int area = 0; area < 32; ++area) {
    const fs::path folder = tree / ("Area " + std::to_string(area));
    const fs::path scenery = folder / (area % 7 == 3 ? "Scenery" : "scenery");
    for (int file = 0; file < 12; ++file) {
      const fs::path path = scenery / ("f" + std::to_string(file) + ".bgl");
      switch (next(6)) {
        case 0:
          PutText(path, "no BGL file");
          continue;
        case 1: {
          std::vector<uint8_t> cut = fixture::LibraryFile({Model(kGuid1, 10, "cut")});
          cut.resize(70);
          PutBytes(path, cut);
          continue;
        }
        case 2: {
          // An airport placing objects of the pool, of libraries and of none.
          std::vector<fixture::Guid> placed;
          for (uint32_t n = 1 + next(40); n > 0; --n) {
            placed.push_back(next(2) == 0 ? fixture::NumberedGuid(next(10))
                                          : fixture::NumberedGuid(900000 + next(60)));
          }
          PutBytes(path, fixture::BuildBgl(fixture::AirportWithPlacements(placed)));
          continue;
        }
        default:
          break;
      }
      std::vector<fixture::ModelLayout> models;
      for (uint32_t m = 0, count = 1 + next(16); m < count; ++m) {
        // Shared GUIDs from a small pool, and GUIDs of their own.
        const fixture::Guid guid = next(3) == 0 ? fixture::NumberedGuid(next(10))
                                                : fixture::NumberedGuid(1000 + state % 100000);
        std::vector<std::string> textures;
        for (uint32_t t = 0, n = next(5); t < n; ++t) {
          textures.push_back(spelled("tex" + std::to_string(next(30)) + ".dds"));
        }
        models.push_back({guid, next(3) == 0 ? 9 : 10, "m" + std::to_string(m), textures, {}});
      }
      PutLibrary(path, models);
    }
    if (area % 3 != 0) {
      for (int t = 0; t < 30; t += 2)
        PutTexture(folder / "texture" / ("TEX" + std::to_string(t) + ".dds"));
    }
  }
  for (int t = 0; t < 30; t += 5)
    PutTexture(tree / "texture" / ("tex" + std::to_string(t) + ".dds"));
}

inline const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"blocks in walk order, GUID repeats, local, global and missing textures", BuildAreaTree, 2,
       ExpectAreaTree},
      {"the first lower-case scenery folder decides", BuildSceneryCase, 3, ExpectSceneryCase},
      {"letter case of texture, folder and file names", BuildLetterCase, 1, ExpectLetterCase},
      {"empty and full-width names, FS-1 and FS0 models", BuildNames, 1, ExpectNames},
      {"skipped files of every kind", BuildSkipped, 3, ExpectSkipped},
      {"model sections without the models they declare", BuildMissingModels, 3,
       ExpectMissingModels},
      {"only the first group of the first model section", BuildFirstGroupOnly, 1,
       ExpectFirstGroupOnly},
      {"texture names that are not plain file names", BuildSafeForm, 1, ExpectSafeForm},
      {"control bytes in model and texture names", BuildControlBytes, 1, ExpectControlBytes},
      {"names that need quotes as a field", BuildQuotedFields, 3, ExpectQuotedFields},
      {"names that are the report's headings", BuildHeadingNames, 1, ExpectHeadingNames},
      {"names outside ASCII", BuildNonAscii, 6, ExpectNonAscii},
      {"placed objects and the libraries that hold them", BuildPlacements, 2, ExpectPlacements},
      {"glTF models, the package's TEXTURE folder and large libraries", BuildGltfPackage, 2,
       ExpectGltfPackage},
  };
  return scenarios;
}

}  // namespace tarnwick::scan_scenarios
