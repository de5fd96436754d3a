// Writes the bundled sample scenery: a small install-like tree with library files of both model
// formats, textures found locally, found globally and missing, a GUID shared by two files, an
// airport file that places library objects (one that no library holds), and two damaged files.
// Usage: make_sample FOLDER (created when absent). The bytes are the same on every run.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bgl_builder.h"
#include "tests/support/placement_bytes.h"

namespace {

namespace fs = std::filesystem;
using tarnwick::fixture::GuidFromText;
using tarnwick::fixture::ModelLayout;

// GUIDs of the sample's library objects. The lamp post stands in two areas.
const auto kCrane = GuidFromText("{4B1C0D2E-9F3A-4E21-8C55-1A2B3C4D5E01}");
const auto kBoathouse = GuidFromText("{4B1C0D2E-9F3A-4E21-8C55-1A2B3C4D5E02}");
const auto kLampPost = GuidFromText("{7D3E5F60-1A2B-4C3D-9E8F-0A1B2C3D4E5F}");
const auto kStandingStone = GuidFromText("{A0B1C2D3-E4F5-4061-8293-A4B5C6D7E801}");
const auto kSheepfold = GuidFromText("{A0B1C2D3-E4F5-4061-8293-A4B5C6D7E802}");
const auto kChurch = GuidFromText("{C9D8E7F6-A5B4-4C3D-8E2F-1A0B9C8D7E01}");
const auto kWell = GuidFromText("{C9D8E7F6-A5B4-4C3D-8E2F-1A0B9C8D7E02}");

class SampleWriter {
 public:
  explicit SampleWriter(fs::path root) : root_(std::move(root)) {}

  void Bgl(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const fs::path path = Prepare(relative);
    if (!tarnwick::fixture::WriteFileBytes(path.string(), bytes)) Fail(path);
  }
  // A texture file: its content does not matter, only that it is there.
  void Texture(const std::string& relative) {
    const std::string_view content = "texture stand-in\n";
    Bgl(relative, std::vector<uint8_t>(content.begin(), content.end()));
  }
  bool Ok() const { return ok_; }

 private:
  fs::path Prepare(const std::string& relative) {
    const fs::path path = root_ / fs::path(relative);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) Fail(path.parent_path());
    return path;
  }
  void Fail(const fs::path& path) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", path.string().c_str());
    ok_ = false;
  }

  fs::path root_;
  bool ok_ = true;
};

// A bollard that the harbour places, which no library of the sample holds.
const auto kBollard = GuidFromText("{0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0}");

// The harbour's airport with one runway and its names, the library objects it places around it
// (the crane twice, the lamp post three times, the boathouse, and the bollard twice), and an
// exclusion rectangle: no models.
std::vector<uint8_t> AirportFile() {
  using namespace tarnwick::fixture;
  BglLayout layout = AirportWithPlacements(
      {kCrane, kCrane, kLampPost, kLampPost, kLampPost, kBoathouse, kBollard, kBollard});
  layout.Sections.push_back(Section(kTypeExclusion, {ExclusionGroup(1)}));
  return BuildBgl(layout);
}

// A file of the older format: its marker is 0x0001.
std::vector<uint8_t> OldFormatFile() {
  tarnwick::fixture::BglLayout layout;
  layout.Header.Marker = 0x0001;
  layout.Sections.push_back(tarnwick::fixture::Section(tarnwick::fixture::kTypeAirport, {}));
  return tarnwick::fixture::BuildBgl(layout);
}

// A library file cut off inside its section table.
std::vector<uint8_t> TruncatedFile() {
  std::vector<uint8_t> bytes =
      tarnwick::fixture::LibraryFile({{kWell, 10, "well", {"well.dds"}, {}}});
  bytes.resize(tarnwick::fixture::kCompilerTableOffset + 12);
  return bytes;
}

void WriteSample(SampleWriter& out) {
  using tarnwick::fixture::LibraryFile;

  // The global texture folder.
  out.Texture("texture/stone.dds");
  out.Texture("texture/Grass.bmp");
  out.Texture("texture/lamp_glow.dds");

  // Harbour: FSX models; one texture name differs from the file on disk only in letter case.
  const std::string harbour = "Addon Scenery/Harbour/";
  out.Bgl(harbour + "scenery/harbour_lib.bgl",
          LibraryFile({
              {kCrane, 10, "harbour crane", {"crane.dds", "stone.dds", "rust.dds"}, {}},
              {kBoathouse, 10, "boathouse", {"Harbour Roof.dds", "CRANE.DDS"}, {}},
              {kLampPost, 10, "lamp post", {"lamp_glow.dds"}, {}},
          }));
  out.Bgl(harbour + "scenery/HARBOUR_AP.BGL", AirportFile());
  out.Texture(harbour + "texture/crane.dds");
  out.Texture(harbour + "texture/Harbour Roof.dds");

  // Moor: FS9 models, and two damaged files that the scan skips.
  const std::string moor = "Addon Scenery/Moor/";
  out.Bgl(moor + "scenery/moor objects.BGL",
          LibraryFile({
              {kStandingStone, 9, "standing stone", {"granite.bmp", "grass.BMP"}, {}},
              {kSheepfold, 9, "sheepfold", {"granite.bmp", "peat.bmp"}, {}},
          }));
  out.Bgl(moor + "scenery/old_terrain.bgl", OldFormatFile());
  out.Bgl(moor + "scenery/well_cut.bgl", TruncatedFile());
  out.Texture(moor + "texture/granite.bmp");

  // Village: both formats in one file, the lamp post again, and a model without textures.
  const std::string village = "Addon Scenery/Village/";
  out.Bgl(village + "scenery/village.bgl",
          LibraryFile({
              {kChurch, 10, "church", {"church_wall.dds", "Thatch.dds"}, {}},
              {kLampPost, 10, "lamp post", {"lamp_glow.dds"}, {}},
              {kWell, 9, "well", {}, {}},
          }));
  out.Texture(village + "texture/thatch.dds");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample FOLDER\n");
    return 2;
  }
  SampleWriter out{fs::path(argv[1])};
  WriteSample(out);
  return out.Ok() ? 0 : 1;
}
