// Writes the seed corpus of the fuzz targets: one small file per record family and per damaged
// layout the unit tests know, all made by the fixture builder.
//
//   fuzz_make_seeds OUTPUT_FOLDER

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
  BglLayout layout;
  layout.Sections.push_back(Section(typeCode, {RecordGroup(records)}));
  return BuildBgl(layout);
}

// A library file of one model whose data is mdl as it is.
Bytes OneModelFile(Bytes mdl) {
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
  RecordBytes inner = WithFixedPart(4, 46).Child(WithFixedPart(5, 10));
  for (int i = 1; i < levels; ++i) inner = WithFixedPart(4, 46).Child(inner);
  return inner;
}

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

}  // namespace
}  // namespace tarnwick::fixture

int main(int argc, char** argv) {
  using namespace tarnwick::fixture;
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  Seeds seeds;
  RecordFamilies(seeds);
  DamagedFiles(seeds);
  GltfModels(seeds);
  for (const auto& [name, bytes] : seeds) {
    if (!WriteFileBytes((folder / (name + ".bgl")).string(), bytes)) {
      std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  std::printf("%zu seeds in %s\n", seeds.size(), folder.string().c_str());
  return 0;
}
