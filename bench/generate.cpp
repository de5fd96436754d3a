// Writes a scenery tree for the benchmarks: library files in many areas, each area with its own
// texture folder, a global texture folder, and the oddities of real installs (letter-case
// differences, capital-S "Scenery" folders, upper-case extensions, old-format, damaged and
// oversized files). Everything follows from the preset name, so a tree is the same on every run.
//
//   tarnwick_bench_gen PRESET OUTPUT_FOLDER
//
// PRESET is small, large, textures (large with ten times its texture files), scale1, scale2,
// scale4, scale8 (1x to 8x one base size), or msfs (eight glTF libraries of 64 MiB and one MDLX
// library of 8 MiB, as the newest simulators' packages lay them out). The tree
// goes to OUTPUT_FOLDER/tree; OUTPUT_FOLDER/manifest holds its counts as "key value" lines.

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
};

// large: 5,000 library files in 500 areas, about 250,000 models and 1,000,000 texture references
// over 50,000 names. textures: the same tree and reports, but nine variants (seasons, night,
// bump maps) beside each texture file, as real texture folders hold them. scaleN: N x 64 areas with
// the same make-up, so every cost per model should stay the same.
bool FindPreset(std::string_view name, Preset& preset) {
  if (name == "small") {
    preset = {20, 10, 10, 20, 200, 30, 5};
    return true;
  }
  if (name == "large" || name == "textures") {
    preset = {500, 10, 50, 90, 5000, 3000, 300, name == "textures" ? 9u : 0u};
    return true;
  }
  for (uint32_t factor : {1u, 2u, 4u, 8u}) {
    if (name == "scale" + std::to_string(factor)) {
      preset = {64 * factor, 10, 50, 90, 640 * factor, 384 * factor, 38 * factor};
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

    for (uint32_t file = 0; file < preset_.FilesPerArea; ++file) {
      const fs::path where = hasRoads && file % 3 == 2 ? roads : scenery;
      if (!LibraryFile(where / FileName(code, file, random), code, locals, random)) return false;
    }
    return Oddities(area, scenery, random) && Readme(folder);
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
                   const std::vector<Texture>& locals, Random& random) {
    const uint32_t count = 1 + random.Below(2 * preset_.MeanModelsPerFile - 1);
    std::vector<ModelLayout> models;
    for (uint32_t i = 0; i < count; ++i)
      models.push_back(Model(modelNumber_++, code, locals, random));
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
    counts_.Models += models.size();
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
      << "library_bytes " << counts.LibraryBytes << "\n";
  return static_cast<bool>(out);
}

int Main(int argc, char** argv) {
  Preset preset;
  const bool msfs = argc == 3 && std::string_view(argv[1]) == "msfs";
  if (argc != 3 || (!msfs && !FindPreset(argv[1], preset))) {
    std::fprintf(
        stderr,
        "usage: tarnwick_bench_gen small|large|textures|scale1|scale2|scale4|scale8|msfs FOLDER\n");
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
