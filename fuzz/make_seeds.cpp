// Writes the seed corpus of a fuzz target, every BGL file made by the fixture builder.
//  - bgl_render: one small file per record family and per damaged layout the unit tests know,
//    each behind a prefix of choices (fuzz/render_input.h) that goes through the views, the
//    readings, the kinds, the lengths and the coordinate modes in turn, and a few made for one
//    choice each.
//  - lib_scan: each of those files alone in a small tree, and trees of the kind real installations
//    hold (fuzz/tree_input.h): libraries of every model form split into files of a few models,
//    texture folders that hold some of the names in other letter cases, packages, placements,
//    damaged and too long files, links, and report folders with what earlier runs left.
//
//   fuzz_make_seeds TARGET OUTPUT_FOLDER

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "fuzz/render_input.h"
#include "fuzz/tree_input.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/gltf_builder.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/placement_bytes.h"
#include "tests/support/record_bytes.h"
#include "tests/support/sample_files.h"

namespace tarnwick::fixture {
namespace {

using Bytes = std::vector<uint8_t>;
using Seeds = std::vector<std::pair<std::string, Bytes>>;

// A file of one section of that type holding one group of those records.
Bytes OneGroupFile(uint32_t typeCode, const std::vector<Bytes>& records) {
  // Only the section type and the records vary. Callers that must falsify a count, a data size or
  // the header build their own layout instead.
  BglLayout layout;
  layout.Sections.push_back(Section(typeCode, {RecordGroup(records)}));
  return BuildBgl(layout);
}

// A library file of one model whose data is mdl as it is.
Bytes OneModelFile(Bytes mdl) {
  // mdl is taken by value and moved on, so a caller can hand over what MdlWriter::Take returns
  // without a copy.
  return LibraryFile({{NumberedGuid(7), 10, "", {}, std::move(mdl)}});
}

// A library file of one model whose objects it also places: the model section first, then a
// Scenery section of two groups, the first with records of another ID, one too short to be a
// placement and one of 60 bytes, which ends before its scale.
BglLayout PlacingLibraryLayout() {
  const std::vector<PlacementFields> placements =
      PlacementsAround(kHarbour, {NumberedGuid(1), NumberedGuid(2), NumberedGuid(3)});
  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeModel, {ModelGroup({{NumberedGuid(1), 10, "tree", {"bark.dds"}, {}}})}));
  layout.Sections.push_back(Section(
      kTypeScenery, {RecordGroup({PlacementRecord(placements[0]), Record4(0x0C, Pattern(30)),
                                  Record4(0x0B, Pattern(20)), PlacementRecord(placements[1], 60)}),
                     PlacementGroup({placements[2], placements[0]})}));
  return layout;
}

Bytes PlacingLibrary() {
  return BuildBgl(PlacingLibraryLayout());
}

// A chain of nested ID-4 records, `levels` deep, with an ID-5 record inside the innermost.
RecordBytes NestedAirportChain(int levels) {
  // The chain grows from the inside out. This first record already is one level, so the loop
  // starts at 1: levels = 70 makes 69 more wraps, and 0 or less still yields one ID-4 record.
  RecordBytes inner = WithFixedPart(4, 46).Child(WithFixedPart(5, 10));
  for (int i = 1; i < levels; ++i) inner = WithFixedPart(4, 46).Child(inner);
  return inner;
}

// The last value of each index row is an airport ident. The first row's, 0x00123460, is the one
// LinkedAirportFile gives its airport; the second row's has no airport there.
NameListLayout SmallNameList() {
  NameListLayout names;
  names.Tables[kRegions] = {"Europe"};
  names.Tables[kCountries] = {"Iceland", "Norway"};
  names.Tables[kStates] = {"Capital"};
  names.Tables[kCities] = {"Reykjavik"};
  names.Tables[kAirportNames] = {"Keflavik", "Reykjavik City"};
  names.Index = {{0, 0, 0x0000, 0, 0, 0x00123460}, {0, 1, 0x0005, 0, 1, 0x00ABCDE0}};
  return names;
}

// An airport file with a name list that links its airport.
Bytes LinkedAirportFile(const Bytes& nameList) {
  BglLayout layout;
  // The ident has to match the last value of an index row in nameList, or the name list has no row
  // for this airport. Callers that damage the list therefore keep that value.
  layout.Sections.push_back(
      Section(kTypeAirport, {RecordGroup({AirportRecord({.Ident = 0x00123460}).Bytes()})}));
  layout.Sections.push_back(Section(kTypeNamelist, {RecordGroup({nameList})}));
  return BuildBgl(layout);
}

void RecordFamilies(Seeds& seeds) {
  seeds.emplace_back("multi_kind", MultiKindFile());

  // Airport trees: headed children of every nesting kind, counted lists, optional entries.
  auto airport = AirportRecord({.Longitude = 0x12345678,
                                .Latitude = 0x23456789,
                                .Altitude = 123456,
                                .MagVar = -3.5f,
                                .Ident = 0x00123460});
  airport.Child(WithFixedPart(4, 46).Child(WithFixedPart(5, 10)))
      .Child(CountedListRecord(26, 3))
      .Child(CountedListRecord(28, 2))
      .Child(CountedListRecord(34, 2))
      .Child(CountedListRecord(45, 1))
      .Child(CountedListRecord(48, 2, 1))
      .Child(CountedListRecord(55, 2))
      .Child(WithFixedPart(19, 34).Child(WithFixedPart(20, 10)))
      .Child(WithFixedPart(36, 26).Child(WithFixedPart(11, 18)))
      .Child(WithFixedPart(38, 30))
      .Child(WithFixedPart(50, 38))
      .Child(WithFixedPart(60, 50).Child(WithFixedPart(21, 22)))
      .Child(WithFixedPart(15, 2))
      .Child(WithFixedPart(51, 8))
      .Child(WithFixedPart(49, 8))
      .Child(WithFixedPart(0x99, 7));
  seeds.emplace_back("airport_tree", OneGroupFile(kTypeAirport, {airport.Bytes()}));
  RecordBytes id44 = WithFixedPart(44, 0);
  Bytes id44Fixed(14, 0);
  id44Fixed[0] = 2;  // with its optional 0xF02C entry
  id44.Append(id44Fixed).AppendZeros(16).Child(WithFixedPart(5, 10));
  seeds.emplace_back("airport_id44",
                     OneGroupFile(kTypeAirport, {AirportRecord({}).Child(id44).Bytes()}));
  seeds.emplace_back("addapt",
                     OneGroupFile(kTypeAddApt, {AirportRecord({.Ident = 0x777}).Bytes()}));
  seeds.emplace_back("airport_named", LinkedAirportFile(NameListRecord(SmallNameList())));

  // VOR and NDB records with nested children.
  seeds.emplace_back("vor", OneGroupFile(kTypeVOR, {WithFixedPart(19, 34)
                                                        .Child(WithFixedPart(20, 10))
                                                        .Child(WithFixedPart(19, 34))
                                                        .Bytes()}));
  seeds.emplace_back(
      "ndb", OneGroupFile(kTypeNDB, {WithFixedPart(23, 34).Child(WithFixedPart(23, 34)).Bytes()}));

  // Opaque kinds, Scenery and Exclusion.
  for (uint32_t type : {kTypeMarkers, kTypeBoundary, kTypeWaypoint, kTypeGeopol}) {
    seeds.emplace_back("opaque_" + std::to_string(type),
                       OneGroupFile(type, {Record6(static_cast<uint16_t>(type), Pattern(16)),
                                           Record6(0x1234, Pattern(3))}));
  }
  {
    BglLayout layout;
    layout.Sections.push_back(Section(
        kTypeScenery, {RecordGroup({Record4(0x0B, Pattern(6)), Record4(0x0C, Pattern(8))})}));
    seeds.emplace_back("scenery", BuildBgl(layout));
  }
  {
    BglLayout layout;
    layout.Sections.push_back(Section(kTypeExclusion, {ExclusionGroup(3)}));
    seeds.emplace_back("exclusion", BuildBgl(layout));
  }

  // Placements: an airport file, and a library that places objects among other scenery records,
  // a record too short to place anything and one that ends before its scale.
  seeds.emplace_back(
      "placements_airport",
      BuildBgl(AirportWithPlacements({NumberedGuid(1), NumberedGuid(2), NumberedGuid(1)})));
  seeds.emplace_back("placements_library", PlacingLibrary());
  {
    // A Boundary group of data size 0 shows the notice.
    BglLayout layout;
    GroupLayout empty;
    layout.Sections.push_back(Section(kTypeBoundary, {empty}));
    seeds.emplace_back("boundary_notice", BuildBgl(layout));
  }

  // Name lists: compiled (declared size 0), with empty tables, and of another ID.
  seeds.emplace_back("namelist", OneGroupFile(kTypeNamelist, {NameListRecord(SmallNameList())}));
  NameListLayout empty;
  seeds.emplace_back("namelist_empty", OneGroupFile(kTypeNamelist, {NameListRecord(empty)}));
  NameListLayout other = SmallNameList();
  other.ID = 0x28;
  seeds.emplace_back("namelist_other_id", OneGroupFile(kTypeNamelist, {NameListRecord(other)}));

  // Models: FS9 and FSX, several per group, no textures, two groups, two sections.
  seeds.emplace_back("model_fs9",
                     LibraryFile({{NumberedGuid(1), 9, "hangar", {"hangar.bmp", "roof.bmp"}, {}}}));
  seeds.emplace_back("model_fsx", LibraryFile({{NumberedGuid(2), 10, "tree", {"bark.dds"}, {}},
                                               {NumberedGuid(3), 10, "bare", {}, {}},
                                               {NumberedGuid(2), 10, "tree2", {"Bark.dds"}, {}}}));
  {
    BglLayout layout;
    layout.Sections.push_back(
        Section(kTypeModel, {ModelGroup({{NumberedGuid(4), 9, "a", {"a.bmp"}, {}}}),
                             ModelGroup({{NumberedGuid(5), 10, "b", {"b.dds"}, {}}})}));
    layout.Sections.push_back(
        Section(kTypeModel, {ModelGroup({{NumberedGuid(6), 10, "c", {"c.dds"}, {}}})}));
    seeds.emplace_back("model_two_groups_two_sections", BuildBgl(layout));
  }
}

void DamagedFiles(Seeds& seeds) {
  const Bytes library = LibraryFile({{NumberedGuid(1), 10, "tree", {"bark.dds", "leaf.dds"}, {}}});

  // Header and section table.
  {
    BglLayout layout;
    layout.Header.Marker = 0x0001;  // the older format
    layout.Sections.push_back(Section(kTypeModel, {}));
    seeds.emplace_back("bad_marker", BuildBgl(layout));
  }
  for (int32_t count : {0, -1, 1000000}) {
    BglLayout layout;
    layout.Header.SectionCount = count;
    layout.KeepSectionCount = true;
    layout.Sections.push_back(
        Section(kTypeModel, {ModelGroup({{NumberedGuid(1), 10, "m", {}, {}}})}));
    seeds.emplace_back("section_count_" + std::to_string(count), BuildBgl(layout));
  }
  {
    Bytes far = library;
    PatchU32(far, 4, 0x1000);  // the section table beyond the end
    seeds.emplace_back("table_beyond_end", far);
  }
  {
    Bytes cut = MultiKindFile();
    cut.resize(kCompilerTableOffset + 3 * kSectionEntrySize + 8);
    seeds.emplace_back("section_table_cut", cut);
  }
  seeds.emplace_back("header_only", Bytes(library.begin(), library.begin() + kHeaderSize));
  seeds.emplace_back("two_bytes", Bytes{0x01, 0x02});

  // Group tables.
  for (int32_t count : {0, -5, 100000}) {
    BglLayout layout;
    SectionLayout section = Section(kTypeModel, {ModelGroup({{NumberedGuid(1), 10, "m", {}, {}}})});
    section.GroupCount = count;
    layout.Sections.push_back(section);
    seeds.emplace_back("group_count_" + std::to_string(count), BuildBgl(layout));
  }
  {
    Bytes cut = library;
    cut.resize(kCompilerTableOffset + kSectionEntrySize + 10);  // group header cut short
    seeds.emplace_back("group_header_cut", cut);
  }

  // Model groups and the chunk walk.
  for (int32_t count : {0, -1, 5, 1000000}) {
    BglLayout layout;
    GroupLayout group = ModelGroup({{NumberedGuid(1), 10, "m", {"t.dds"}, {}}});
    group.RecordCount = count;
    layout.Sections.push_back(Section(kTypeModel, {group}));
    seeds.emplace_back("model_record_count_" + std::to_string(count), BuildBgl(layout));
  }
  {
    BglLayout layout;
    GroupLayout group = ModelGroup({{NumberedGuid(1), 10, "m", {"t.dds"}, {}}});
    group.DataSize = 0;  // records held, data size saying nothing
    layout.Sections.push_back(Section(kTypeModel, {group}));
    seeds.emplace_back("model_data_size_0", BuildBgl(layout));
  }
  seeds.emplace_back("mdl_not_riff", OneModelFile({'J', 'U', 'N', 'K', 0, 0, 0, 0}));
  {
    MdlWriter mdl;
    mdl.BeginRiff("MDL8").ModelName("x").EndRiff();
    seeds.emplace_back("mdl_other_form", OneModelFile(mdl.Take()));
  }
  {
    MdlWriter mdl;
    mdl.RiffHeader("MDLX", 0xFFFFFFF0u).ChunkHeader("MDLN", 0xFFFFFFF8u).Text("name");
    seeds.emplace_back("mdl_huge_name", OneModelFile(mdl.Take()));
  }
  {
    MdlWriter mdl;
    mdl.RiffHeader("MDLX", 0xFFFFFFF0u).ChunkHeader("JUNK", 0xFFFFFFF8u).ModelName("after");
    seeds.emplace_back("mdl_wrapping_skip", OneModelFile(mdl.Take()));
  }
  {
    MdlWriter mdl;
    mdl.BeginRiff("MDLX").BeginChunk("MDLD").ChunkHeader("TEXT", 0x7FFFFFC0u);
    mdl.Raw(TextureNameField("only.dds"));
    mdl.EndChunk().EndRiff();
    seeds.emplace_back("mdl_fsx_text_huge", OneModelFile(mdl.Take()));
  }
  {
    MdlWriter mdl;
    mdl.BeginRiff("MDL9").BeginChunk("EXTE");
    mdl.ChunkHeader("TEXT", 0).Raw({0, 0, 0xFF, 0xFF, 0, 0, 0, 0});  // n = 65535
    mdl.Raw(Pattern(16)).Raw(TextureNameField("one.bmp"));
    mdl.EndChunk().EndRiff();
    seeds.emplace_back("mdl_fs9_text_count_huge", OneModelFile(mdl.Take()));
  }
  {
    MdlWriter mdl;
    mdl.BeginRiff("MDLX").ModelName("top").FsxText({"top.dds"});
    mdl.BeginChunk("MDLD").BeginChunk("MDLD").FsxText({"nested.dds"}).EndChunk();
    mdl.ModelName("inner").Chunk("TEXT", 130, Pattern(130)).EndChunk();
    mdl.BeginChunk("EXTE").Fs9Text({"fs9.bmp"}, 3).EndChunk().EndRiff();
    seeds.emplace_back("mdl_levels_and_layouts", OneModelFile(mdl.Take()));
  }
  {
    MdlWriter mdl;
    mdl.BeginRiff("MDLX").Chunk("MDLN", {}).Chunk("MDLN", {'a', 0, 'b', 0});
    mdl.BeginChunk("MDLD").Raw(TextureNameField("")).EndChunk();
    mdl.BeginChunk("MDLD").FsxText({std::string(64, 'x'), "", "dup.dds", "dup.dds"}).EndChunk();
    mdl.EndRiff();
    seeds.emplace_back("mdl_odd_names", OneModelFile(mdl.Take()));
  }
  {
    // A model cut by the end of the file.
    Bytes cut = library;
    cut.resize(cut.size() - 40);
    seeds.emplace_back("model_cut", cut);
  }

  // Headed record loops.
  seeds.emplace_back("record_size_0", OneGroupFile(kTypeMarkers, {Record6(0x18, 0, Pattern(10))}));
  seeds.emplace_back("record_size_negative",
                     OneGroupFile(kTypeWaypoint, {Record6(0x22, -10, Pattern(10))}));
  seeds.emplace_back("record_larger_than_file",
                     OneGroupFile(kTypeGeopol, {Record6(0x23, 0x7FFFFFFF, Pattern(10))}));
  {
    BglLayout layout;
    GroupLayout group = RecordGroup({Record6(0x18, 10, Pattern(4)), Record6(0x18, 10, Pattern(4))});
    group.DataSize = 15;  // the second record runs past it
    layout.Sections.push_back(Section(kTypeMarkers, {group}));
    seeds.emplace_back("records_past_data_size", BuildBgl(layout));
  }
  seeds.emplace_back("scenery_size_0", OneGroupFile(kTypeScenery, {Record4(0x0B, 0, Pattern(6))}));
  {
    BglLayout layout;
    GroupLayout group = ExclusionGroup(3);
    group.RecordCount = 7;
    layout.Sections.push_back(Section(kTypeExclusion, {group}));
    seeds.emplace_back("exclusion_count_mismatch", BuildBgl(layout));
  }

  // Placement walks: record sizes of 0, below 4 and past the group, a group that ends inside a
  // record, a file that ends inside one, an overlarge group count, a group table past the end,
  // and sections that share one group table.
  {
    const Bytes whole = PlacingLibrary();
    // The second group's two placements are the file's last bytes.
    const size_t last = whole.size() - kPlacementSize;
    for (const auto& [name, size] :
         {std::pair<const char*, uint16_t>{"0", 0}, {"3", 3}, {"past_group", 0xFFFF}}) {
      Bytes bytes = whole;
      PatchU16(bytes, last - kPlacementSize + 2, size);
      seeds.emplace_back(std::string("placement_size_") + name, bytes);
    }
    seeds.emplace_back("placements_cut",
                       Bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(10)));
    BglLayout short_group = PlacingLibraryLayout();
    short_group.Sections[1].Groups[1].DataSize = kPlacementSize + 30;
    seeds.emplace_back("placement_group_ends_inside", BuildBgl(short_group));
    BglLayout counted = PlacingLibraryLayout();
    counted.Sections[1].GroupCount = 0x7FFFFFFF;
    seeds.emplace_back("placement_group_count_huge", BuildBgl(counted));
    BglLayout away = PlacingLibraryLayout();
    away.Sections[1].GroupTableOffset = 0x00100000;
    seeds.emplace_back("placement_table_past_end", BuildBgl(away));
    BglLayout shared = PlacingLibraryLayout();
    const uint32_t table =
        static_cast<uint32_t>(kCompilerTableOffset + kSectionEntrySize * 12 + kGroupHeaderSize);
    for (int i = 0; i < 10; ++i) {
      SectionLayout again = Section(kTypeScenery, {});
      again.GroupCount = 2;
      again.GroupTableOffset = table;
      shared.Sections.push_back(again);
    }
    seeds.emplace_back("placement_tables_shared", BuildBgl(shared));
  }

  // Airport guards.
  seeds.emplace_back(
      "airport_child_size_0",
      OneGroupFile(kTypeAirport,
                   {AirportRecord({}).Child(WithFixedPart(5, 10).DeclareSize(0)).Bytes()}));
  seeds.emplace_back("airport_nesting_deep",
                     OneGroupFile(kTypeAirport, {NestedAirportChain(70).Bytes()}));
  seeds.emplace_back(
      "airport_lists_beyond_end",
      OneGroupFile(
          kTypeAirport,
          {AirportRecord({}).Child(CountedListRecord(48, 1, 1).DeclareSize(0x00100000)).Bytes()}));
  {
    RecordBytes list = CountedListRecord(26, 2);
    Bytes bytes = list.Bytes();
    PatchU16(bytes, 6, 0xFFFF);  // count 65535, two entries held
    seeds.emplace_back("airport_list_count_huge", OneGroupFile(kTypeAirport, {bytes}));
  }
  seeds.emplace_back(
      "airport_children_do_not_fill",
      OneGroupFile(kTypeAirport,
                   {AirportRecord({}).Child(WithFixedPart(5, 10)).AppendZeros(3).Bytes()}));

  // Name-list guards.
  {
    Bytes bytes = NameListRecord(SmallNameList());
    PatchU32(bytes, NameTableOffsetAt(kCountries), 0x7FFFFFF0u);  // table past the end
    PatchU16(bytes, NameCountAt(kAirportNames), 0xFFFF);
    PatchU16(bytes, kIndexCountAt, 0xFFFF);
    seeds.emplace_back("namelist_counts_and_offsets", LinkedAirportFile(bytes));
  }
  {
    NameListLayout names = SmallNameList();
    names.Index = {{200, 250, 0xFFF0, 0xFFFF, 0xFFFF, 0x00123460}};  // links outside the cells
    seeds.emplace_back("namelist_links_outside", LinkedAirportFile(NameListRecord(names)));
  }
  {
    Bytes bytes = NameListRecord(SmallNameList());
    bytes.resize(16);  // shorter than its header and fixed part
    seeds.emplace_back("namelist_short", OneGroupFile(kTypeNamelist, {bytes}));
  }

  // Prefixes of a file of every kind, at a few lengths.
  const Bytes all = MultiKindFile();
  for (size_t length : {size_t{40}, size_t{100}, all.size() / 3, all.size() / 2, all.size() - 1}) {
    seeds.emplace_back("multi_kind_prefix_" + std::to_string(length),
                       Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length)));
  }
}

// glTF libraries of the newest simulators, sound and damaged: the model's XML, each LOD's binary
// glTF and its JSON.
void GltfModels(Seeds& seeds) {
  const auto library = [](Pieces model) {
    return PiecesLibrary({{NumberedGuid(5), model}}).Flat();
  };
  const auto lod = [](std::string json) { return Glb({.Json = std::move(json), .BinBytes = 12}); };
  const std::string xml =
      ModelInfoXml("{0a1b}", "hangar", {"hangar_LOD0.gltf", "hangar_LOD1.gltf"});
  seeds.emplace_back(
      "gltf_two_lods",
      PiecesLibrary(
          {{NumberedGuid(1), SimpleGltfModel(NumberedGuid(1), "hangar",
                                             {{"Roof.PNG.DDS", "wall.dds"}, {"ROOF.png.dds"}})},
           {NumberedGuid(2), Pieces(SimpleModel(10, "tree", {"bark.dds"}))}},
          {0x30})
          .Flat());
  seeds.emplace_back(
      "gltf_padding_zeros",
      library(GltfModel(
          {.Xml = xml,
           .XmlZeros = 2,
           .Lods = {Glb({.Json = ImagesJson({"a.dds"}), .JsonPadding = '\0', .BinBytes = 5})}})));
  seeds.emplace_back("gltf_xml_broken",
                     library(GltfModel({.Xml = "<ModelInfo name=\"h&amp;<LOD ModelFile=",
                                        .Lods = {lod(ImagesJson({"a.dds"}))}})));
  seeds.emplace_back(
      "gltf_xml_unnamed",
      library(GltfModel(
          {.Xml = "<?xml version='1.0'?><!--c--><ModelInfo><LODS/></ModelInfo>", .Lods = {}})));
  seeds.emplace_back("gltf_json_broken",
                     library(GltfModel({.Xml = xml,
                                        .Lods = {lod("{\"images\":[{\"uri\":\"a.dds\"},]"),
                                                 lod("{\"images\":[{\"uri\":7}]}")}})));
  seeds.emplace_back(
      "gltf_json_deep",
      library(GltfModel({.Xml = xml,
                         .Lods = {lod("{\"images\":[{\"uri\":\"a\\u00e9.dds\"}],\"x\":" +
                                      std::string(80, '[') + std::string(80, ']') + "}")}})));
  const std::vector<uint8_t> glb = lod(ImagesJson({"a.dds", "b.dds"})).Flat();
  seeds.emplace_back(
      "gltf_glb_cut",
      library(GltfModel({.Xml = xml,
                         .Lods = {Pieces(std::vector<uint8_t>(glb.begin(), glb.begin() + 17)),
                                  Pieces(std::vector<uint8_t>(glb.begin(), glb.begin() + 60))}})));
  seeds.emplace_back(
      "gltf_glb_version_1",
      library(
          GltfModel({.Xml = xml, .Lods = {Glb({.Json = ImagesJson({"a.dds"}), .Version = 1})}})));
  seeds.emplace_back(
      "gltf_glb_length_huge",
      library(GltfModel(
          {.Xml = xml, .Lods = {Glb({.Json = ImagesJson({"a.dds"}), .Length = 0xFFFFFFF0})}})));
  std::vector<uint8_t> cut = library(SimpleGltfModel(NumberedGuid(6), "cut", {{"c.dds"}}));
  cut.resize(cut.size() - 30);
  seeds.emplace_back("gltf_model_cut", cut);
}

// ---- The render target's seeds ---------------------------------------------------------------

using fuzz::RenderInput;
using fuzz::RenderLength;
using fuzz::RenderView;

std::string AsText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A packed latitude of that many degrees.
uint32_t PackedLatitude(double degrees) {
  return PackLatitude(degrees);
}

// Each file behind choices taken in turn, so that the seeds go through every view, reading,
// length and coordinate mode; then a few inputs made for one choice each.
std::vector<std::pair<std::string, std::string>> RenderSeeds(const Seeds& files) {
  std::vector<std::pair<std::string, std::string>> seeds;
  constexpr RenderView kViews[] = {RenderView::Records, RenderView::Sections, RenderView::Models,
                                   RenderView::Lods};
  for (size_t i = 0; i < files.size(); ++i) {
    RenderInput input;
    input.View = kViews[i % 4];
    input.Earlier = (i / 4) % 2 == 1;
    input.BothReadings = i % 3 == 0;
    input.Comma = i % 5 == 0;
    input.CoordMode = static_cast<uint8_t>(i % 4);
    input.Coord = PackedLatitude(47.449001) + static_cast<uint32_t>(i * 7919);
    seeds.emplace_back(files[i].first, input.Bytes(AsText(files[i].second)));
  }
  const std::string multi = AsText(MultiKindFile());
  // A kind set of the airport and name-list kinds, with the names linked.
  {
    RenderInput input;
    input.Kinds = (1u << 0) | (1u << 8);
    seeds.emplace_back("kinds_airport_namelist", input.Bytes(multi));
  }
  // Too long for the earlier reading; 4 GiB, refused by both; read both whole and in pages.
  for (const bool earlier : {false, true}) {
    for (const RenderLength length : {RenderLength::EarlierLimit, RenderLength::FourGiB}) {
      if (length == RenderLength::EarlierLimit && !earlier) continue;
      RenderInput input;
      input.Earlier = earlier;
      input.Length = length;
      input.View = earlier ? RenderView::Sections : RenderView::Records;
      seeds.emplace_back(std::string("long_") + (earlier ? "earlier_" : "") +
                             (length == RenderLength::FourGiB ? "4gib" : "720896"),
                         input.Bytes(multi));
    }
  }
  {
    RenderInput input;
    input.BothReadings = true;
    seeds.emplace_back("whole_and_in_pages", input.Bytes(multi));
  }
  // The coordinates of the Part's examples in every mode: 10.999999 degrees is 59 minutes and
  // 60.00 seconds.
  for (const int mode : {1, 2, 3}) {
    RenderInput input;
    input.CoordMode = static_cast<uint8_t>(mode);
    input.Coord = PackLatitude(10.999999);
    seeds.emplace_back("coordinates_mode_" + std::to_string(mode), input.Bytes(multi));
  }
  // A group of headed records over the file's bytes, read as records of an unknown kind: the
  // group header points at the Markers section's data of the multi-kind file.
  {
    BglLayout layout;
    layout.Sections.push_back(Section(
        kTypeMarkers, {RecordGroup({Record6(0x18, Pattern(16)), Record6(0x99, Pattern(25))})}));
    const Bytes file = BuildBgl(layout);
    RenderInput input;
    const uint32_t dataAt =
        static_cast<uint32_t>(kCompilerTableOffset + kSectionEntrySize + kGroupHeaderSize);
    const uint32_t header[4] = {0, 2, dataAt, 22 + 31};
    std::memcpy(input.Group.data(), header, sizeof header);
    seeds.emplace_back("unknown_records", input.Bytes(AsText(file)));
  }
  return seeds;
}

// ---- The scan target's seeds -----------------------------------------------------------------

using fuzz::EntryKind;
using fuzz::TreeEntry;
using fuzz::TreeInput;

TreeEntry FileEntry(std::string path, const Bytes& bytes) {
  return {EntryKind::File, std::move(path), AsText(bytes)};
}
TreeEntry Texture(std::string path) {
  return {EntryKind::File, std::move(path), "texture stand-in\n"};
}
TreeEntry Link(std::string path, std::string target) {
  return {EntryKind::Link, std::move(path), std::move(target)};
}

// A library object of a real-like scenery: its name and textures as real libraries spell them.
struct RealModel {
  Guid Id{};
  int Version = 10;  // 9 FS9, 10 FSX, 20 Prepar3D, 0 a glTF model
  std::string Name;
  std::vector<std::string> Textures;
};

// A library of n objects of the kind real sceneries hold: every model form in turn, names of
// everyday objects, two to four textures each, the texture names in the mixed spellings real
// models carry ("Hangar_Roof.BMP", "hangar_wall.bmp").
std::vector<RealModel> RealLibrary(uint32_t first, size_t n) {
  static const char* const kObjects[] = {
      "hangar",  "fuel_tank", "tower",    "lamp_post", "crane",      "boathouse", "church",
      "jetty",   "warehouse", "windsock", "fence",     "oak",        "pine",      "terminal",
      "control", "beacon",    "silo",     "barn",      "lighthouse", "bridge",    "pier"};
  static const char* const kParts[] = {"roof", "wall", "door", "glass", "base", "trim"};
  static const char* const kExtensions[] = {".bmp", ".dds", ".BMP", ".DDS"};
  constexpr int kVersions[] = {10, 9, 20, 0};
  std::vector<RealModel> models;
  for (size_t i = 0; i < n; ++i) {
    RealModel model;
    model.Id = NumberedGuid(first + static_cast<uint32_t>(i));
    model.Version = kVersions[i % 4];
    const std::string object = kObjects[(first + i) % std::size(kObjects)];
    model.Name = object + (i % 3 == 0 ? "_" + std::to_string(i) : "");
    for (size_t t = 0; t < 2 + i % 3; ++t) {
      std::string texture = object + "_" + kParts[(i + t) % std::size(kParts)];
      if ((i + t) % 2 == 0) texture[0] = static_cast<char>(texture[0] - 'a' + 'A');
      texture += model.Version == 0 ? ".PNG.DDS" : kExtensions[(i + t) % std::size(kExtensions)];
      model.Textures.push_back(texture);
    }
    models.push_back(std::move(model));
  }
  return models;
}

// A library file of those models: the models of the two versions and Prepar3D as MDL, glTF
// models as the newest simulators write them.
Bytes LibraryOf(const std::vector<RealModel>& models) {
  std::vector<std::pair<Guid, Pieces>> pieces;
  for (const RealModel& model : models) {
    if (model.Version == 0) {
      pieces.emplace_back(
          model.Id, SimpleGltfModel(model.Id, model.Name, {model.Textures, {model.Textures[0]}}));
    } else {
      pieces.emplace_back(model.Id, Pieces(SimpleModel(model.Version, model.Name, model.Textures)));
    }
  }
  return PiecesLibrary(pieces).Flat();
}

// The name a texture has on disk: real files rarely match the model's spelling (lower case here).
std::string DiskName(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// An area of a real-like scenery: its library split into files of a few models below
// AREA/scenery/, its texture folder AREA/texture/ holding every second texture of the area in its
// disk spelling, and every glTF model's first image in the package's TEXTURE folder beside the
// files.
void AddArea(TreeInput& tree, const std::string& area, const std::vector<RealModel>& models,
             size_t perFile) {
  for (size_t at = 0, file = 0; at < models.size(); at += perFile, ++file) {
    const std::vector<RealModel> part(
        models.begin() + static_cast<std::ptrdiff_t>(at),
        models.begin() + static_cast<std::ptrdiff_t>(std::min(at + perFile, models.size())));
    tree.Entries.push_back(FileEntry(area + "/scenery/" + (file % 2 ? "LIB_" : "lib_") +
                                         std::to_string(file) + (file % 3 == 2 ? ".BGL" : ".bgl"),
                                     LibraryOf(part)));
  }
  size_t texture = 0;
  for (const RealModel& model : models) {
    if (model.Version == 0) {
      tree.Entries.push_back(Texture(area + "/scenery/TEXTURE/" + DiskName(model.Textures[0])));
      continue;
    }
    for (const std::string& name : model.Textures) {
      if (texture++ % 2 == 0) tree.Entries.push_back(Texture(area + "/texture/" + DiskName(name)));
    }
  }
}

std::vector<Guid> GuidsOf(const std::vector<RealModel>& models) {
  std::vector<Guid> guids;
  for (const RealModel& model : models) guids.push_back(model.Id);
  return guids;
}

std::vector<std::pair<std::string, std::string>> ScanSeeds(const Seeds& files) {
  std::vector<std::pair<std::string, std::string>> seeds;
  const auto add = [&seeds](const std::string& name, const TreeInput& tree) {
    seeds.emplace_back(name, tree.Bytes());
  };
  // Each file alone, in an area whose texture folder holds one of the names the files ask for.
  for (const auto& [name, bytes] : files) {
    TreeInput tree;
    tree.Paged = seeds.size() % 3 == 0;
    tree.Entries.push_back(FileEntry("Area/scenery/" + name + ".bgl", bytes));
    tree.Entries.push_back(Texture("Area/texture/bark.dds"));
    tree.Entries.push_back(Texture("texture/HANGAR.BMP"));
    add("file_" + name, tree);
  }

  // Real-like sceneries: a library of every model form split into files of a few models, over
  // areas of an add-on folder, with the global texture folder and an airport that places some of
  // the objects and some that no library holds.
  for (uint32_t variant = 0; variant < 8; ++variant) {
    TreeInput tree;
    tree.EveryPath = variant % 4 == 3;
    tree.OtherRoot = variant % 3 == 1;
    tree.ToTheFolder = variant % 2 == 1;
    tree.Paged = variant % 3 == 0;
    const std::vector<RealModel> models = RealLibrary(100 * variant, 4 + variant % 3 * 2);
    const std::string area = variant % 2 ? "Addon Scenery/Tarnhaven Harbour" : "Scenery/World";
    AddArea(tree, area, models, 2 + variant % 3);
    tree.Entries.push_back(Texture("texture/" + DiskName(models[1].Textures[0])));
    std::vector<Guid> placed = GuidsOf(models);
    placed.resize(3);
    placed.push_back(NumberedGuid(9999));
    tree.Entries.push_back(
        FileEntry(area + "/scenery/TNHB_ADE.bgl", BuildBgl(AirportWithPlacements(placed))));
    add("real_" + std::to_string(variant), tree);
  }
  // Two areas sharing objects, one below a folder whose name needs quoting; a package of the
  // newest simulators whose images lie in folders below its TEXTURE folder.
  {
    TreeInput tree;
    const std::vector<RealModel> models = RealLibrary(40, 4);
    AddArea(tree, "Addon Scenery/Hill, \"North\"", models, 2);
    AddArea(tree, "Addon Scenery/Hill South", models, 4);
    add("real_shared_and_quoted", tree);
  }
  {
    TreeInput tree;
    const Guid id = NumberedGuid(70);
    tree.Entries.push_back(
        FileEntry("Community/tarnwick-harbour/scenery/global/scenery/harbour.bgl",
                  PiecesLibrary({{id, SimpleGltfModel(id, "harbour_crane",
                                                      {{"roofs/Crane_Roof.PNG.DDS", "crane.png.dds",
                                                        "../escape.dds", "C:/drive.dds"}})}})
                      .Flat()));
    tree.Entries.push_back(Texture(
        "Community/tarnwick-harbour/scenery/global/scenery/TEXTURE/ROOFS/crane_roof.png.dds"));
    tree.Entries.push_back(
        Texture("Community/tarnwick-harbour/scenery/global/scenery/TEXTURE/crane.png.dds"));
    add("real_package", tree);
  }
  // A missing texture whose stem is there with another extension; the same name found in the
  // global folder only; a library whose folder holds no "scenery" part (the current folder is its
  // local one).
  {
    TreeInput tree;
    tree.Entries.push_back(FileEntry(
        "Area/scenery/stems.bgl",
        LibraryFile({{NumberedGuid(80), 9, "shed", {"shed_roof.bmp", "shed_wall.bmp"}, {}}})));
    tree.Entries.push_back(Texture("Area/texture/Shed_Roof.dds"));
    tree.Entries.push_back(Texture("Texture/shed_wall.BMP"));
    tree.Entries.push_back(FileEntry(
        "Custom/objects.bgl", LibraryFile({{NumberedGuid(81), 10, "sign", {"sign.dds"}, {}}})));
    add("real_same_stem", tree);
  }
  // What real trees also hold: the older format, a zero-filled and a cut file, a file of many
  // megabytes (4 GiB, refused after its header), a folder named as a BGL file; then a dangling
  // link, a link loop, a link to a library and one to the folder it lies in, a hidden folder.
  const Bytes library = LibraryOf(RealLibrary(90, 3));
  {
    TreeInput tree;
    tree.EveryPath = true;
    BglLayout older;
    older.Header.Marker = 0x0001;
    older.Sections.push_back(Section(kTypeModel, {}));
    tree.Entries.push_back(FileEntry("Area/scenery/old.BGL", BuildBgl(older)));
    tree.Entries.push_back(FileEntry("Area/scenery/zeros.bgl", Bytes(4096, 0)));
    tree.Entries.push_back(FileEntry(
        "Area/scenery/cut.bgl",
        Bytes(library.begin(), library.begin() + static_cast<std::ptrdiff_t>(library.size() / 2))));
    tree.Entries.push_back({EntryKind::LongFile, "Area/scenery/photo_terrain.bgl",
                            AsText(Bytes(library.begin(), library.begin() + 64))});
    tree.Entries.push_back(FileEntry("Area/scenery/library.bgl", library));
    tree.Entries.push_back({EntryKind::Folder, "Area/scenery/folder.bgl/", ""});
    add("real_damaged", tree);
  }
  {
    TreeInput tree;
    tree.Entries.push_back(FileEntry("Area/scenery/library.bgl", library));
    tree.Entries.push_back(Link("Area/scenery/gone.bgl", "missing.bgl"));
    tree.Entries.push_back(Link("Area/scenery/loop.bgl", "loop.bgl"));
    tree.Entries.push_back(Link("linked.bgl", "Area/scenery/library.bgl"));
    tree.Entries.push_back(Link("Area/scenery/up", "."));
    tree.Entries.push_back(FileEntry("Area/.hidden/scenery/hidden.bgl", library));
    add("real_links", tree);
  }
  // Report folders: the earlier reports (replaced, keeping their modes), files earlier runs left
  // (removed), and names taken by a folder or a link (the run fails, the earlier set stays).
  {
    TreeInput tree;
    tree.ToTheFolder = true;
    AddArea(tree, "Area", RealLibrary(60, 3), 3);
    for (const char* name : {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv"}) {
      tree.Entries.push_back(FileEntry(std::string("reports/") + name, Bytes{'o', 'l', 'd'}));
    }
    tree.Entries.push_back(FileEntry("reports/tarnwick_t.csv.12345.tmp", Bytes{'x'}));
    tree.Entries.push_back(FileEntry("reports/tarnwick.csv.77.bak", Bytes{'x'}));
    tree.Entries.push_back(FileEntry("reports/tarnwick.journal.5.tmp", Bytes{'x'}));
    tree.Entries.push_back(FileEntry("reports/other.csv.123.tmp", Bytes{'x'}));
    tree.Entries.push_back(FileEntry("reports/tarnwick.lock", Bytes{}));
    add("reports_earlier", tree);
    for (const auto& [name, entry] :
         {std::pair<const char*, TreeEntry>{"folder",
                                            {EntryKind::Folder, "reports/tarnwick_t.csv/", ""}},
          {"link", Link("reports/tarnwick_p.csv", "tarnwick.csv")}}) {
      TreeInput taken = tree;
      taken.Entries.insert(taken.Entries.begin(), entry);
      add(std::string("reports_taken_by_") + name, taken);
    }
  }
  return seeds;
}

}  // namespace
}  // namespace tarnwick::fixture

int main(int argc, char** argv) {
  using namespace tarnwick;
  using namespace tarnwick::fixture;
  const std::string target = argc == 3 ? argv[1] : "";
  if (target != "bgl_render" && target != "lib_scan") {
    std::fprintf(stderr, "usage: fuzz_make_seeds bgl_render|lib_scan OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  Seeds files;
  RecordFamilies(files);
  DamagedFiles(files);
  GltfModels(files);
  const std::vector<std::pair<std::string, std::string>> seeds =
      target == "bgl_render" ? RenderSeeds(files) : ScanSeeds(files);
  for (const auto& [name, bytes] : seeds) {
    // A seed of the scan target whose files hold the separator would not read back as written.
    if (target == "lib_scan" && fuzz::TreeInput::Parse(bytes).Bytes() != bytes) {
      std::fprintf(stderr, "fuzz_make_seeds: %s does not read back as written\n", name.c_str());
      return 1;
    }
    std::ofstream out(folder / (name + ".seed"), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  std::printf("%zu seeds in %s\n", seeds.size(), folder.string().c_str());
  return 0;
}
