// Writes the crafted worst cases behind the host-edge figures of docs/robustness.md: BGL files
// that cost a reader time or memory out of proportion to their size, and well-formed files that
// an allowance set too low would cut. bench/hostile measures the programs on them.
//
//   tarnwick_hostile OUTPUT_FOLDER
//
// Each file goes to OUTPUT_FOLDER/NAME.bgl; a file for the scan lies in a folder of its own,
// OUTPUT_FOLDER/scan-NAME/, so that the scan can be pointed at it alone.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bgl_builder.h"
#include "tests/support/byte_writer.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/record_bytes.h"

namespace tarnwick::bench {
namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Groups that all point at one run of data, which follows their section's group table.
std::vector<GroupLayout> SharedGroups(size_t groups, std::vector<uint8_t> data, uint32_t dataAt,
                                      int32_t records) {
  std::vector<GroupLayout> shared(groups);
  for (GroupLayout& group : shared) {
    group.RecordCount = records;
    group.DataOffset = dataAt;
    group.DataSize = static_cast<int32_t>(data.size());
  }
  shared.front().Data = std::move(data);
  return shared;
}

// 180 airport groups sharing 1,000 airports, and a name list of 32,000 links, none of which
// names one of them: a renderer that searches the links one by one for each airport makes
// 180 x 1,000 x 32,000 comparisons.
std::vector<uint8_t> LinkSearch() {
  constexpr size_t kGroups = 180;
  ByteWriter airports;
  for (uint32_t i = 0; i < 1000; ++i) {
    airports.Bytes(AirportRecord({.Ident = (100000 + i) << 5}).Bytes());
  }
  NameListLayout names;
  names.Tables[kRegions] = {"Region"};
  for (uint32_t i = 0; i < 32000; ++i) names.Index.push_back({.Ident = i << 5});
  const uint32_t airportsAt = static_cast<uint32_t>(kCompilerTableOffset + 2 * kSectionEntrySize +
                                                    (kGroups + 1) * kGroupHeaderSize);
  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeAirport, SharedGroups(kGroups, airports.Take(), airportsAt, 1000)));
  layout.Sections.push_back(Section(kTypeNamelist, {RecordGroup({NameListRecord(names)})}));
  return BuildBgl(layout);
}

// 30 Boundary sections sharing one table of 40,000 groups of data size 0: every group raises
// the reader's notice.
std::vector<uint8_t> Notices() {
  constexpr int32_t kSections = 30;
  constexpr int32_t kGroups = 40000;
  ByteWriter out;
  WriteHeader(out, {.SectionCount = kSections});
  out.PadTo(kCompilerTableOffset);
  const uint32_t tableAt = kCompilerTableOffset + kSectionEntrySize * kSections;
  for (int32_t i = 0; i < kSections; ++i) {
    WriteSectionEntry(out, {kTypeBoundary, 1, kGroups, tableAt, 16 * kGroups});
  }
  for (int32_t i = 0; i < kGroups; ++i) WriteGroupHeader(out, {0, 0, 0, 0});
  return out.Take();
}

// One MDLX of 9,000 textures shared by entries model entries.
std::vector<uint8_t> SharedModel(uint32_t entries) {
  std::vector<std::string> textures;
  for (int i = 0; i < 9000; ++i) textures.push_back("texture number " + std::to_string(i) + ".dds");
  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeModel, {SharedModelGroup(SimpleModel(10, "shared", textures), entries)}));
  return BuildBgl(layout);
}

// A sound file packed with small records: 110,000 six-byte Markers records in 660 KB.
std::vector<uint8_t> Dense() {
  ByteWriter data;
  for (int i = 0; i < 110000; ++i) WriteRecord6(data, 1, 6, {});
  GroupLayout group;
  group.RecordCount = 110000;
  group.Data = data.Take();
  BglLayout layout;
  layout.Sections.push_back(Section(kTypeMarkers, {group}));
  return BuildBgl(layout);
}

bool Put(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  if (WriteFileBytes(file.string(), bytes)) return true;
  std::fprintf(stderr, "tarnwick_hostile: cannot write %s\n", file.string().c_str());
  return false;
}

}  // namespace
}  // namespace tarnwick::bench

int main(int argc, char** argv) {
  using namespace tarnwick::bench;
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarnwick_hostile OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out = argv[1];
  const bool written =
      Put(out / "links.bgl", LinkSearch()) && Put(out / "notices.bgl", Notices()) &&
      Put(out / "dense.bgl", Dense()) &&
      Put(out / "scan-shared34" / "shared34.bgl", SharedModel(34)) &&
      Put(out / "scan-shared35" / "shared35.bgl", SharedModel(35)) &&
      Put(out / "scan-shared2000" / "shared2000.bgl", SharedModel(2000)) &&
      Put(out / "small.bgl", LibraryFile({{NumberedGuid(1), 10, "small", {"small.dds"}, {}}}));
  return written ? 0 : 1;
}
