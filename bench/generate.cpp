// Writes a scenery tree for the benchmarks: library files in many areas, each area with its own
// texture folder, a global texture folder, and the oddities of real installs (letter-case
// differences, capital-S "Scenery" folders, upper-case extensions, old-format, damaged and
// oversized files). Everything follows from the preset name, so a tree is the same on every run.
//
//   tarnwick_bench_gen PRESET OUTPUT_FOLDER
//
// PRESET is small, large, textures (large with ten times its texture files), textures4 (textures
// four times over), scale1, scale2, scale4, scale8 (1x to 8x one base size), or msfs (eight glTF
// libraries of 64 MiB and one MDLX library of 8 MiB, as the newest simulators' packages lay them
// out). The tree goes to OUTPUT_FOLDER/tree; OUTPUT_FOLDER/manifest holds its counts as "key
// value" lines.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bgl_builder.h"
#include "tests/support/gltf_builder.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/placement_bytes.h"

namespace tarnwick::bench {
namespace {

namespace fs = std::filesystem;
using fixture::Guid;
using fixture::ModelLayout;

// The 64-bit generator of SplitMix: small, fast and the same everywhere, unlike the standard
// library's distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) * n >> 32); }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double p) { return Unit() < p; }

 private:
  uint64_t state_;
};

struct Preset {
  uint32_t Areas = 0;
  uint32_t FilesPerArea = 0;       // library files
  uint32_t MeanModelsPerFile = 0;  // 1 .. 2 x mean - 1, uniform
  uint32_t LocalNamesPerArea = 0;  // texture names of an area's own
  uint32_t GlobalNames = 0;        // texture names shared by every area
  uint32_t SharedGuids = 0;        // library objects that recur across files
  uint32_t OversizedFiles = 0;     // sparse terrain files of 720,896 bytes or more
  uint32_t Variants = 0;           // files beside each texture file that no model names
  uint32_t MeanPlacements = 0;     // objects an area's airport file places; 0: no airport files
  uint32_t GltfPackages = 0;       // packages of glTF libraries, the first one of 2 MiB
};

// large: 5,000 library files in 500 areas, about 250,000 models and 1,000,000 texture references
// over 50,000 names, an airport file per area placing some thousands of objects, and four
// packages of glTF libraries. textures: the same tree and reports, but nine variants (seasons,
// night, bump maps) beside each texture file, as real texture folders hold them; textures4 the
// same make-up four times over. scaleN: N x 64 areas with the make-up of large, so every cost per
// model should stay the same.
bool FindPreset(std::string_view name, Preset& preset) {
  if (name == "small") {
    preset = {20, 10, 10, 20, 200, 30, 5, 0, 300, 1};
    return true;
  }
  if (name == "large" || name == "textures") {
    preset = {500, 10, 50, 90, 5000, 3000, 300, name == "textures" ? 9u : 0u, 3000, 4};
    return true;
  }
  if (name == "textures4") {
    preset = {2000, 10, 50, 90, 20000, 12000, 1200, 9, 3000, 16};
    return true;
  }
  for (uint32_t factor : {1u, 2u, 4u, 8u}) {
    if (name == "scale" + std::to_string(factor)) {
      preset = {64 * factor, 10, 50, 90, 640 * factor, 384 * factor, 38 * factor, 0, 3000, factor};
      return true;
    }
  }
  return false;
}

constexpr std::array<const char*, 40> kWords = {
    "Roof",   "Wall",    "Hangar", "Tree",     "Asphalt",  "Grass", "Window", "Door",
    "Fence",  "Tower",   "Light",  "Concrete", "Brick",    "Metal", "Glass",  "Sign",
    "Tank",   "Crane",   "Lamp",   "Ramp",     "Terminal", "Shed",  "Silo",   "Barn",
    "Church", "Harbour", "Pier",   "Boat",     "Rock",     "Sand",  "Road",   "Rail",
    "Bridge", "Pylon",   "Mast",   "Dish",     "Cargo",    "Gate",  "Apron",  "Taxiway"};

const char* Word(Random& random) {
  return kWords[random.Below(kWords.size())];
}

// Four capital letters that differ for every area.
std::string AreaCode(uint32_t area) {
  std::string code(4, 'A');
  for (int i = 3; i >= 0; --i) {
    code[static_cast<size_t>(i)] = static_cast<char>('A' + area % 26);
    area /= 26;
  }
  return code;
}

std::string Number(uint32_t value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<size_t>(width)) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  }
  return digits;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// A texture name: how models spell it, how the file on disk spells it, and where it exists.
struct Texture {
  std::string Spelling;
  std::string OnDisk;
  bool Local = false;   // in the area's own texture folder
  bool Global = false;  // in the global texture folder
};

// Most files on disk differ from the models' spelling only in letter case.
std::string DiskSpelling(const std::string& name, Random& random) {
  const uint32_t form = random.Below(4);
  if (form == 0) return name;
  if (form == 1) return Lower(name);
  if (form == 2) return Upper(name);
  std::string mixed = Lower(name);
  if (!mixed.empty()) mixed[0] = static_cast<char>(mixed[0] - 'a' + 'A');
  return mixed;
}

std::string Extension(Random& random) {
  return random.Chance(0.6) ? ".bmp" : ".dds";
}

std::vector<Texture> GlobalTextures(const Preset& preset, Random& random) {
  std::vector<Texture> textures;
  for (uint32_t i = 0; i < preset.GlobalNames; ++i) {
    Texture t;
    t.Spelling = random.Chance(0.5) ? std::string("Generic_") + Word(random) + "_" + Number(i, 5)
                                    : Lower(Word(random)) + Number(i, 5);
    t.Spelling += Extension(random);
    t.OnDisk = DiskSpelling(t.Spelling, random);
    t.Global = random.Chance(0.9);
    textures.push_back(std::move(t));
  }
  return textures;
}

std::vector<Texture> LocalTextures(const Preset& preset, const std::string& code, Random& random) {
  std::vector<Texture> textures;
  for (uint32_t i = 0; i < preset.LocalNamesPerArea; ++i) {
    Texture t;
    t.Spelling = code + "_" + Word(random) + (random.Chance(0.4) ? Word(random) : "") +
                 Number(i, 2) + Extension(random);
    t.OnDisk = DiskSpelling(t.Spelling, random);
    const uint32_t place = random.Below(100);
    t.Local = place < 80;                  // found locally
    t.Global = place >= 80 && place < 85;  // found only in the global folder; the rest missing
    textures.push_back(std::move(t));
  }
  return textures;
}

Guid RandomGuid(Random& random) {
  Guid guid{};
  const uint64_t a = random.Next();
  const uint64_t b = random.Next();
  for (size_t i = 0; i < 8; ++i) {
    guid[i] = static_cast<uint8_t>(a >> (8 * i));
    guid[i + 8] = static_cast<uint8_t>(b >> (8 * i));
  }
  guid[7] = static_cast<uint8_t>((guid[7] & 0x0F) | 0x40);  // version 4, as tools make them
  guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);
  return guid;
}

// A model as the simulator's tools write it, with geometry the reader skips by its size.
std::vector<uint8_t> ModelData(int version, const std::string& name,
                               const std::vector<std::string>& textures, uint32_t geometry) {
  fixture::ByteWriter header;
  header.U32(0x44).U32(0).F32(12.5f).F32(-6.f).F32(0.f).F32(-6.f).F32(6.f).F32(9.f).F32(6.f);
  const std::vector<uint8_t> body(geometry, 0x5A);
  fixture::MdlWriter mdl;
  if (version == 9) {
    mdl.BeginRiff("MDL9").Chunk("MDLH", header.Bytes()).ModelName(name);
    mdl.BeginChunk("EXTE").Fs9Text(textures).Chunk("BGL_", body).EndChunk();
  } else {
    mdl.BeginRiff("MDLX").Chunk("MDLH", header.Bytes()).ModelName(name);
    mdl.BeginChunk("MDLD").FsxText(textures).Chunk("MATE", std::vector<uint8_t>(120, 0));
    mdl.Chunk("INDE", std::vector<uint8_t>(body.begin(), body.begin() + geometry / 3));
    mdl.Chunk("VERB", std::vector<uint8_t>(body.begin() + geometry / 3, body.end()));
    mdl.EndChunk();
  }
  mdl.EndRiff();
  return mdl.Take();
}

struct Counts {
  uint64_t LibraryFiles = 0;
  uint64_t OversizedFiles = 0;
  uint64_t OtherBglFiles = 0;  // loaded without a model section, or refused
  uint64_t OtherFiles = 0;
  uint64_t Models = 0;
  uint64_t TextureReferences = 0;
  uint64_t TextureFiles = 0;
  uint64_t LibraryBytes = 0;
  uint64_t PlacingFiles = 0;
  uint64_t Placements = 0;
  uint64_t GltfLibraries = 0;
  uint64_t GltfModels = 0;
  std::set<std::string> Names;  // texture names met, case folded
  std::map<Guid, uint32_t> SharedUses;
};

class Generator {
 public:
  Generator(const Preset& preset, fs::path root) : preset_(preset), root_(std::move(root)) {}

  bool Run() {
    Random random(0x7A52'4E57'1C6B'0001ull);
    globals_ = GlobalTextures(preset_, random);
    for (uint32_t i = 0; i < preset_.SharedGuids; ++i) shared_.push_back(RandomGuid(random));
    if (!MakeFolder(root_ / "texture")) return false;
    for (const Texture& t : globals_) {
      if (t.Global && !Touch(root_ / "texture" / t.OnDisk)) return false;
    }
    for (uint32_t area = 0; area < preset_.Areas; ++area) {
      if (!Area(area)) return false;
    }
    for (uint32_t package = 0; package < preset_.GltfPackages; ++package) {
      if (!GltfPackage(package)) return false;
    }
    return true;
  }

  const Counts& Totals() const { return counts_; }

 private:
  bool Area(uint32_t area) {
    Random random(0xA4EA'0000'0000'0000ull + area);
    const std::string code = AreaCode(area);
    // Most areas are add-ons; every tenth sits below the simulator's own Scenery folder.
    const fs::path parent = area % 10 == 9 ? root_ / "Scenery" / "World" : root_ / "Addon Scenery";
    const fs::path folder = parent / (code + " " + Word(random) + " " + Number(area, 4));
    // A capital S keeps the local texture rule from matching; Texture serves as texture.
    const fs::path scenery = folder / (random.Chance(0.02) ? "Scenery" : "scenery");
    const fs::path textures = folder / (random.Chance(0.1) ? "Texture" : "texture");
    const fs::path roads = scenery / "roads";
    const bool hasRoads = random.Chance(0.2);
    if (!MakeFolder(scenery) || !MakeFolder(textures)) return false;
    if (hasRoads && !MakeFolder(roads)) return false;

    const std::vector<Texture> locals = LocalTextures(preset_, code, random);
    for (const Texture& t : locals) {
      if (t.Local && !Touch(textures / t.OnDisk)) return false;
      if (t.Global && !Touch(root_ / "texture" / t.OnDisk)) return false;
    }
    for (const Texture& t : globals_) {  // a few shared textures have a local copy too
      if (random.Chance(0.002) && !Touch(textures / t.OnDisk)) return false;
    }

    std::vector<Guid> objects;  // the area's library objects
    for (uint32_t file = 0; file < preset_.FilesPerArea; ++file) {
      const fs::path where = hasRoads && file % 3 == 2 ? roads : scenery;
      if (!LibraryFile(where / FileName(code, file, random), code, locals, objects, random)) {
        return false;
      }
    }
    if (preset_.MeanPlacements > 0 && !AirportFile(area, scenery / (code + "_AP.bgl"), objects)) {
      return false;
    }
    return Oddities(area, scenery, random) && Readme(folder);
  }

  // An area's airport file: some thousands of placements of objects mostly of the area's own
  // libraries (many placed again and again), some of the areas' just before it (neighbours share
  // objects) and some of no library's.
  bool AirportFile(uint32_t area, const fs::path& path, const std::vector<Guid>& own) {
    Random random(0xA1F0'0000'0000'0000ull + area);
    std::vector<Guid> unheld;
    for (uint32_t i = 0; i < 20; ++i) unheld.push_back(RandomGuid(random));
    const uint32_t count = preset_.MeanPlacements / 2 + random.Below(preset_.MeanPlacements);
    std::vector<Guid> placed;
    placed.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t from = random.Below(100);
      if (from < 60 || (from < 85 && earlier_.empty())) {
        placed.push_back(
            own[random.Below(static_cast<uint32_t>(std::min<size_t>(own.size(), 200)))]);
      } else if (from < 85) {
        placed.push_back(earlier_[random.Below(static_cast<uint32_t>(earlier_.size()))]);
      } else {
        placed.push_back(unheld[random.Below(static_cast<uint32_t>(unheld.size()))]);
      }
    }
    // A few of this area's objects for the next few areas to place.
    for (uint32_t i = 0; i < 10 && !own.empty(); ++i) {
      earlier_.push_back(own[random.Below(static_cast<uint32_t>(own.size()))]);
    }
    constexpr size_t kNeighbours = 50;
    if (earlier_.size() > kNeighbours) {
      earlier_.erase(earlier_.begin(), earlier_.end() - kNeighbours);
    }
    const fixture::Site site{40.0 + area % 20, -10.0 + area / 20 % 40,
                             static_cast<int32_t>(1000 * (area % 7))};
    const std::vector<uint8_t> bytes =
        fixture::BuildBgl(fixture::AirportWithPlacements(placed, site));
    ++counts_.PlacingFiles;
    counts_.Placements += count;
    return Write(path, bytes);
  }

  // A package of the newest simulators: a glTF library beside its TEXTURE folder. The first
  // package's library is of 2 MiB and keeps half its textures in a folder below TEXTURE; the
  // others are of some hundreds of KiB.
  bool GltfPackage(uint32_t package) {
    Random random(0x61F7'0000'0000'0000ull + package);
    const std::string code = Lower(AreaCode(package * 53 + 7));
    const fs::path folder =
        root_ / "Community" / (code + "-airport") / "scenery" / (code + "-assets");
    const fs::path textures = folder / "TEXTURE";
    const bool large = package == 0;
    if (!MakeFolder(textures / "roofs")) return false;
    std::vector<std::string> pool;
    for (uint32_t i = 0; i < 40; ++i) {
      std::string name = Upper(code + "_" + Word(random) + Number(i, 3)) + "_ALBD.PNG.DDS";
      if (large && i % 2 == 1) name = "roofs/" + name;
      pool.push_back(name);
      if (random.Chance(0.95) &&
          (!TouchOne(textures / name) || !TouchOne(textures / (name + ".json")))) {
        return false;
      }
    }
    const uint32_t models = large ? 24 : 12;
    const uint64_t geometry = large ? 80 << 10 : 16 << 10;
    std::vector<std::pair<Guid, fixture::Pieces>> library;
    for (uint32_t m = 0; m < models; ++m) {
      std::vector<std::vector<std::string>> lods;
      for (uint32_t l = 0, count = 1 + random.Below(3); l < count; ++l) {
        lods.emplace_back();
        for (uint32_t i = 0, images = 3 + random.Below(6); i < images; ++i) {
          lods.back().push_back(pool[random.Below(static_cast<uint32_t>(pool.size()))]);
        }
        counts_.TextureReferences += lods.back().size();
        for (const std::string& image : lods.back()) counts_.Names.insert(Lower(image));
      }
      const Guid guid = RandomGuid(random);
      library.emplace_back(
          guid, fixture::SimpleGltfModel(guid, code + "-" + Word(random) + Number(m, 2), lods,
                                         geometry / lods.size()));
    }
    const fixture::Pieces bytes = fixture::PiecesLibrary(library, {0x30});
    ++counts_.LibraryFiles;
    ++counts_.GltfLibraries;
    counts_.Models += models;
    counts_.GltfModels += models;
    counts_.LibraryBytes += bytes.Size();
    if (!bytes.WriteTo((folder / (Upper(code) + "-ASSETS.BGL")).string())) {
      return Fail(folder, "cannot write");
    }
    return true;
  }

  std::string FileName(const std::string& code, uint32_t file, Random& random) {
    std::string name = random.Chance(0.15) ? code + " Objects " + Number(file, 2)
                                           : Lower(code) + "_lib" + Number(file, 2);
    return name + (random.Chance(0.1) ? ".BGL" : ".bgl");
  }

  const std::string& PickTexture(const std::vector<Texture>& locals, Random& random) {
    if (random.Chance(0.7))
      return locals[random.Below(static_cast<uint32_t>(locals.size()))].Spelling;
    // Shared textures are not equally popular: the first ones are used far more often.
    const double u = random.Unit();
    const auto index = static_cast<uint32_t>(u * u * static_cast<double>(globals_.size()));
    return globals_[std::min<size_t>(index, globals_.size() - 1)].Spelling;
  }

  // How a model names a texture: mostly as its author first wrote it, sometimes in other case.
  std::string Reference(const std::string& spelling, Random& random) {
    const uint32_t form = random.Below(100);
    if (form < 85) return spelling;
    return form < 93 ? Lower(spelling) : Upper(spelling);
  }

  ModelLayout Model(uint32_t index, const std::string& code, const std::vector<Texture>& locals,
                    Random& random) {
    ModelLayout model;
    if (!shared_.empty() && random.Chance(0.036)) {
      model.Id = shared_[random.Below(static_cast<uint32_t>(shared_.size()))];
      ++counts_.SharedUses[model.Id];
    } else {
      model.Id = RandomGuid(random);
    }
    model.Name = std::string(Word(random)) + "_" + code + "_" + Number(index, 5);
    const uint32_t form = random.Below(1000);
    if (form < 3) {
      model.Mdl = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};  // no RIFF: FS0
      return model;
    }
    const uint32_t textureCount = random.Below(9);  // 0 .. 8, four on average
    for (uint32_t i = 0; i < textureCount; ++i) {
      model.Textures.push_back(Reference(PickTexture(locals, random), random));
      counts_.Names.insert(Lower(model.Textures.back()));
    }
    counts_.TextureReferences += textureCount;
    const double u = random.Unit();
    const auto geometry = static_cast<uint32_t>(32 + u * u * 800);
    model.Mdl = ModelData(form < 300 ? 9 : 10, model.Name, model.Textures, geometry);
    return model;
  }

  bool LibraryFile(const fs::path& path, const std::string& code,
                   const std::vector<Texture>& locals, std::vector<Guid>& objects, Random& random) {
    const uint32_t count = 1 + random.Below(2 * preset_.MeanModelsPerFile - 1);
    std::vector<ModelLayout> models;
    for (uint32_t i = 0; i < count; ++i) {
      models.push_back(Model(modelNumber_++, code, locals, random));
      objects.push_back(models.back().Id);
    }
    const std::vector<uint8_t> bytes = fixture::LibraryFile(models);
    ++counts_.LibraryFiles;
    counts_.Models += count;
    counts_.LibraryBytes += bytes.size();
    return Write(path, bytes);
  }

  // Files that are skipped: large photo and terrain files without model data (sparse), the older
  // format, zero filled and cut-short files, and a file with no model section.
  bool Oddities(uint32_t area, const fs::path& scenery, Random& random) {
    const uint32_t oversized = preset_.OversizedFiles / preset_.Areas +
                               (area < preset_.OversizedFiles % preset_.Areas ? 1 : 0);
    for (uint32_t i = 0; i < oversized; ++i) {
      // A photo or terrain file: a section of terrain data and no model data.
      fixture::BglLayout terrain;
      terrain.Sections.push_back(fixture::Section(0x65, {fixture::RecordGroup({})}));
      const fs::path path = scenery / ("photo_" + Number(area, 4) + "_" + Number(i, 2) + ".bgl");
      if (!Write(path, fixture::BuildBgl(terrain))) return false;
      std::error_code error;
      fs::resize_file(path, 0xB0000 + random.Below(4u << 20), error);  // a hole, no blocks
      if (error) return Fail(path, error.message());
      ++counts_.OversizedFiles;
    }
    if (area % 25 != 7) return true;
    std::vector<uint8_t> old =
        fixture::LibraryFile({{RandomGuid(random), 9, "old", {"a.bmp"}, {}}});
    old[0] = 0x01;
    old[1] = 0x00;
    // Cut inside the model data: the reader keeps what it read of the model, or refuses the file.
    std::vector<uint8_t> cut = fixture::LibraryFile(
        {{RandomGuid(random), 10, "cut", {"cut_a.dds", "cut_b.dds", "cut_c.dds"}, {}}});
    cut.resize(cut.size() - 150);
    fixture::BglLayout exclusions;
    exclusions.Sections.push_back(
        fixture::Section(fixture::kTypeExclusion, {fixture::ExclusionGroup(4)}));
    counts_.OtherBglFiles += 4;
    return Write(scenery / "old_format.bgl", old) &&
           Write(scenery / "zeros.bgl", std::vector<uint8_t>(4096, 0)) &&
           Write(scenery / "cut_short.bgl", cut) &&
           Write(scenery / "exclude.bgl", fixture::BuildBgl(exclusions));
  }

  bool Readme(const fs::path& folder) {
    ++counts_.OtherFiles;
    return Write(folder / "readme.txt",
                 std::vector<uint8_t>{'S', 'c', 'e', 'n', 'e', 'r', 'y', '\r', '\n'});
  }

  bool MakeFolder(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) return true;
    fs::create_directories(path, error);
    if (error) return Fail(path, error.message());
    return true;
  }

  // One empty file, once.
  bool TouchOne(const fs::path& path) {
    if (fs::exists(path)) return true;
    ++counts_.TextureFiles;
    return Write(path, {});
  }

  // A texture file and its variants. A variant's name ends in letters before the extension,
  // which no texture name that a model holds does.
  bool Touch(const fs::path& path) {
    static constexpr std::array<const char*, 9> kVariants = {
        "_su", "_sp", "_fa", "_wi", "_hw", "_lm", "_bump", "_spec", "_night"};
    if (fs::exists(path)) return true;
    for (uint32_t i = 0; i < std::min<size_t>(preset_.Variants, kVariants.size()); ++i) {
      fs::path variant = path;
      variant.replace_filename(path.stem().string() + kVariants[i] + path.extension().string());
      ++counts_.TextureFiles;
      if (!Write(variant, {})) return false;
    }
    ++counts_.TextureFiles;
    return Write(path, {});
  }

  bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    if (!fixture::WriteFileBytes(path.string(), bytes)) return Fail(path, "cannot write");
    return true;
  }

  static bool Fail(const fs::path& path, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", path.string().c_str(), why.c_str());
    return false;
  }

  Preset preset_;
  fs::path root_;
  std::vector<Texture> globals_;
  std::vector<Guid> shared_;
  std::vector<Guid> earlier_;  // objects of the last areas, for the next airports to place
  uint32_t modelNumber_ = 0;
  Counts counts_;
};

// msfs: the packages of the newest simulators. Eight glTF libraries of 64 MiB, each in its
// package's scenery folder beside its TEXTURE folder, and one MDLX library of 8 MiB in an add-on
// area of the older layout. The geometry is most of every file, as in the real ones.
class MsfsGenerator {
 public:
  explicit MsfsGenerator(fs::path root) : root_(std::move(root)) {}

  bool Run() {
    Random random(0x3A5F'0000'2020'2024ull);
    for (uint32_t package = 0; package < 8; ++package) {
      if (!Package(package, random)) return false;
    }
    return Harbour(random);
  }

  const Counts& Totals() const { return counts_; }

 private:
  static constexpr uint32_t kModelsPerLibrary = 48;
  static constexpr uint64_t kLibraryBytes = uint64_t{64} << 20;

  bool Package(uint32_t package, Random& random) {
    const std::string code = AreaCode(package * 37 + 11);
    const std::string name = Lower(code) + "-assets";
    const fs::path folder = root_ / "Community" / (Lower(code) + "-airport") / "scenery" / name;
    const fs::path textures = folder / "TEXTURE";
    std::error_code error;
    fs::create_directories(textures, error);
    if (error) return Fail(folder, error.message());
    std::vector<std::string> pool;
    for (uint32_t i = 0; i < 60; ++i) {
      pool.push_back(Upper(code + "_" + Word(random) + "_" + Word(random) + Number(i, 3)) +
                     (random.Chance(0.5) ? "_ALBD.PNG.DDS" : "_COMP.PNG.DDS"));
      // Most are in the package; a few are missing.
      if (random.Chance(0.95)) {
        if (!Touch(textures / pool.back()) || !Touch(textures / (pool.back() + ".json"))) {
          return false;
        }
      }
    }
    std::vector<std::pair<fixture::Guid, fixture::Pieces>> models;
    const uint64_t geometryPerModel = kLibraryBytes / kModelsPerLibrary;
    for (uint32_t m = 0; m < kModelsPerLibrary; ++m) {
      const uint32_t lods = 1 + random.Below(3);
      std::vector<std::vector<std::string>> images;
      for (uint32_t l = 0; l < lods; ++l) {
        images.emplace_back();
        const uint32_t count = 3 + random.Below(6);
        for (uint32_t i = 0; i < count; ++i) {
          images.back().push_back(pool[random.Below(static_cast<uint32_t>(pool.size()))]);
        }
        counts_.TextureReferences += count;
        for (const std::string& image : images.back()) counts_.Names.insert(Lower(image));
      }
      const Guid guid = RandomGuid(random);
      models.emplace_back(
          guid, fixture::SimpleGltfModel(guid, Lower(code) + "-" + Word(random) + Number(m, 2),
                                         images, geometryPerModel / lods));
    }
    const fixture::Pieces library = fixture::PiecesLibrary(models, {0x30});
    ++counts_.LibraryFiles;
    ++counts_.GltfLibraries;
    counts_.Models += models.size();
    counts_.GltfModels += models.size();
    counts_.LibraryBytes += library.Size();
    if (!library.WriteTo((folder / (Upper(name) + ".BGL")).string()))
      return Fail(folder, "cannot write");
    return true;
  }

  bool Harbour(Random& random) {
    const fs::path area = root_ / "Addon Scenery" / "Harbour";
    std::error_code error;
    fs::create_directories(area / "scenery", error);
    fs::create_directories(area / "texture", error);
    if (error) return Fail(area, error.message());
    std::vector<std::pair<fixture::Guid, fixture::Pieces>> models;
    for (uint32_t m = 0; m < 100; ++m) {
      std::vector<std::string> textures;
      for (uint32_t i = 0; i < 4; ++i)
        textures.push_back(std::string(Word(random)) + Number(i, 2) + ".dds");
      for (const std::string& texture : textures) {
        counts_.Names.insert(Lower(texture));
        if (!Touch(area / "texture" / texture)) return false;
      }
      counts_.TextureReferences += textures.size();
      models.emplace_back(RandomGuid(random),
                          fixture::MdlxModel("harbour_" + Number(m, 3), textures, 84000));
    }
    const fixture::Pieces library = fixture::PiecesLibrary(models);
    ++counts_.LibraryFiles;
    counts_.Models += models.size();
    counts_.LibraryBytes += library.Size();
    if (!library.WriteTo((area / "scenery" / "harbour_objects.bgl").string()))
      return Fail(area, "cannot write");
    return true;
  }

  bool Touch(const fs::path& path) {
    if (fs::exists(path)) return true;
    ++counts_.TextureFiles;
    if (!fixture::WriteFileBytes(path.string(), {})) return Fail(path, "cannot write");
    return true;
  }

  static bool Fail(const fs::path& path, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", path.string().c_str(), why.c_str());
    return false;
  }

  fs::path root_;
  Counts counts_;
};

bool WriteManifest(const fs::path& path, const Counts& counts) {
  uint64_t sharedAcrossUses = 0;
  uint64_t sharedGuids = 0;
  for (const auto& [guid, uses] : counts.SharedUses) {
    if (uses < 2) continue;
    ++sharedGuids;
    sharedAcrossUses += uses;
  }
  std::ofstream out(path);
  out << "library_files " << counts.LibraryFiles << "\n"
      << "oversized_files " << counts.OversizedFiles << "\n"
      << "other_bgl_files " << counts.OtherBglFiles << "\n"
      << "other_files " << counts.OtherFiles << "\n"
      << "models " << counts.Models << "\n"
      << "texture_references " << counts.TextureReferences << "\n"
      << "texture_names " << counts.Names.size() << "\n"
      << "texture_files " << counts.TextureFiles << "\n"
      << "recurring_guids " << sharedGuids << "\n"
      << "recurring_guid_uses " << sharedAcrossUses << "\n"
      << "library_bytes " << counts.LibraryBytes << "\n"
      << "placing_files " << counts.PlacingFiles << "\n"
      << "placements " << counts.Placements << "\n"
      << "gltf_libraries " << counts.GltfLibraries << "\n"
      << "gltf_models " << counts.GltfModels << "\n";
  return static_cast<bool>(out);
}

int Main(int argc, char** argv) {
  Preset preset;
  const bool msfs = argc == 3 && std::string_view(argv[1]) == "msfs";
  if (argc != 3 || (!msfs && !FindPreset(argv[1], preset))) {
    std::fprintf(
        stderr,
        "usage: tarnwick_bench_gen small|large|textures|textures4|scale1|scale2|scale4|scale8|msfs "
        "FOLDER\n");
    return 2;
  }
  const fs::path output = argv[2];
  std::error_code error;
  fs::remove_all(output, error);
  if (msfs) {
    MsfsGenerator generator(output / "tree");
    if (!generator.Run()) return 1;
    return WriteManifest(output / "manifest", generator.Totals()) ? 0 : 1;
  }
  Generator generator(preset, output / "tree");
  if (!generator.Run()) return 1;
  return WriteManifest(output / "manifest", generator.Totals()) ? 0 : 1;
}

}  // namespace
}  // namespace tarnwick::bench

int main(int argc, char** argv) {
  return tarnwick::bench::Main(argc, argv);
}
