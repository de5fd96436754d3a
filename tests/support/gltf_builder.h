#pragma once
// Writes the models of the newest simulators' libraries: RIFF models of the form "GLTF" with their
// XML ("GXML") and one binary glTF per LOD ("GLBD" of "GLB\0" sub-chunks), the binary glTF files
// themselves (header, JSON chunk, BIN chunk), and library files of such models of any size.
//
// A model's geometry is a run of filler bytes that Pieces writes on the fly, so a library of
// hundreds of MiB is held in memory as a few small pieces and written to a file as a stream.
//
//   Pieces lod = Glb({.Json = ImagesJson({"roof.PNG.DDS"}), .BinBytes = 4096});
//   Pieces model = GltfModel({.Xml = ModelInfoXml("{...}", "hangar", {"hangar_LOD0.gltf"}),
//                             .Lods = {lod}});
//   std::vector<uint8_t> bytes = GltfLibrary({{guid, model}}).Flat();
//
// Like the rest of the builder, it keeps its own figures (tags, sizes), apart from the reader's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/bgl_builder.h"

namespace tarnwick::fixture {

// Bytes in pieces: given bytes, or runs of filler bytes made as they are written.
class Pieces {
 public:
  Pieces() = default;
  explicit Pieces(std::vector<uint8_t> bytes) { Bytes(std::move(bytes)); }

  Pieces& Bytes(std::vector<uint8_t> bytes);
  Pieces& Text(std::string_view text);
  // count bytes of filler: byte i of the run is (i * 7 + 3) mod 256, nothing a reader takes for
  // a tag.
  Pieces& Filler(uint64_t count);
  Pieces& Append(const Pieces& more);

  uint64_t Size() const;
  // Every byte, in one vector; for models and files of a test's size.
  std::vector<uint8_t> Flat() const;
  // Writes every byte to path (created or replaced), a run at a time; false on failure.
  bool WriteTo(const std::string& path) const;

 private:
  struct Piece {
    std::vector<uint8_t> bytes;
    uint64_t filler = 0;  // when bytes is empty
  };
  std::vector<Piece> pieces_;
};

// A glTF JSON text as the simulator's tools write it: an asset, a scene of one node and mesh, one
// material per image, each image's texture with the MSFT_texture_dds extension, the images with
// their uris, and a buffer with its views. A uri that holds '"' or '\' is written escaped.
std::string ImagesJson(const std::vector<std::string>& uris);

// One binary glTF 2.0 file: the 12-byte header ("glTF", version, length), the JSON chunk (its
// text padded to a multiple of 4 with JsonPadding) and, when BinBytes is not 0, the BIN chunk of
// that many filler bytes (padded with zeros to a multiple of 4). Version and Length may be set to
// any value; Length is the file's size unless given.
struct GlbLayout {
  std::string Json{};
  char JsonPadding = ' ';
  uint64_t BinBytes = 0;
  uint32_t Version = 2;
  std::optional<uint32_t> Length{};
};
Pieces Glb(const GlbLayout& layout);

// A model's XML: <ModelInfo guid version name><LODS><LOD ModelFile minSize/>...</LODS></ModelInfo>,
// with name and each file written escaped ('&', '<', '"'). attributeCase chooses how the attribute
// names are spelled: "ModelFile" and "minSize" as written when false, upper-case initials
// ("Name", "MinSize") when true.
std::string ModelInfoXml(std::string_view guid, std::string_view name,
                         const std::vector<std::string>& lodFiles, bool upperInitials = false);

// A RIFF model of the form "GLTF": the chunk "GXML" (Xml followed by XmlZeros zero bytes), then
// "GLBD" holding a sub-chunk "GLB\0" for each LOD. Sizes are those of what is written.
struct GltfModelLayout {
  std::string Xml{};
  int XmlZeros = 1;
  std::vector<Pieces> Lods{};
};
Pieces GltfModel(const GltfModelLayout& layout);

// A plain glTF model: its XML names the model and a LOD file per LOD, each LOD's JSON the given
// images, and a BIN chunk of geometryBytes filler bytes.
Pieces SimpleGltfModel(const Guid& guid, std::string_view name,
                       const std::vector<std::vector<std::string>>& lodImages,
                       uint64_t geometryBytes = 64);

// An FSX model (MDLX) of a name and textures whose MDLD also holds geometryBytes of vertex data:
// the chunk walk passes over it.
Pieces MdlxModel(std::string_view name, const std::vector<std::string>& textures,
                 uint64_t geometryBytes);

// A compiler-style library file of models given as pieces: the header, the section table at
// 0x38 with one Model section (then a section without groups of each of moreSections' type
// codes), the Model section's group table, the 24-byte entries and the models back to back.
Pieces PiecesLibrary(const std::vector<std::pair<Guid, Pieces>>& models,
                     const std::vector<uint32_t>& moreSections = {});

}  // namespace tarnwick::fixture
