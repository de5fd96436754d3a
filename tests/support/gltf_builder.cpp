/*
 * Builds glTF and MDLX model data, and BGL library files holding it, as Pieces: runs of real bytes
 * mixed with plain counts of filler. Geometry stays a count until Flat or WriteTo spells it out,
 * so a large model costs little memory while it is put together. Since sizes stand in front of
 * what they measure, the builders add up the lengths first, write the headers into a ByteWriter or
 * MdlWriter, and then append the payload. The results nest: ImagesJson feeds Glb, Glb feeds
 * GltfModel, and PiecesLibrary puts finished models behind one entry table.
 */
#include "tests/support/gltf_builder.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/ascii.h"
#include "platform/guid.h"
#include "tests/support/byte_writer.h"
#include "tests/support/mdl_builder.h"

namespace tarnwick::fixture {

namespace {

// Writes a run of filler in blocks of this many bytes.
constexpr uint64_t kFillerBlock = uint64_t{1} << 20;

// Depends only on the position within its own filler run and wraps at 256: 3, 10, 17 and so on,
// with i = 37 giving 262, stored as 6. Flat and WriteTo both count from 0 for each run, which
// keeps their output identical.
uint8_t FillerByte(uint64_t i) {
  return static_cast<uint8_t>(i * 7 + 3);
}

// A chunk header: 4-byte tag (shorter text zero-filled) and a 32-bit size.
std::vector<uint8_t> ChunkHead(std::string_view tag, uint64_t size) {
  ByteWriter out;
  out.FixedText(tag, 4).U32(static_cast<uint32_t>(size));
  return out.Take();
}

// Escapes just the quote and the backslash; other bytes go through as they are.
std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string XmlValue(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    // Going character by character means the ampersand of an entity just added is not escaped
    // again.
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

Pieces& Pieces::Bytes(std::vector<uint8_t> bytes) {
  // Empty input adds no piece. Here and in Filler a piece gets either bytes or a filler count, not
  // both; Size relies on that, as it reads the count only when the bytes are empty.
  if (!bytes.empty()) pieces_.push_back({std::move(bytes), 0});
  return *this;
}

Pieces& Pieces::Text(std::string_view text) {
  return Bytes(std::vector<uint8_t>(text.begin(), text.end()));
}

Pieces& Pieces::Filler(uint64_t count) {
  if (count != 0) pieces_.push_back({{}, count});
  return *this;
}

Pieces& Pieces::Append(const Pieces& more) {
  pieces_.insert(pieces_.end(), more.pieces_.begin(), more.pieces_.end());
  return *this;
}

uint64_t Pieces::Size() const {
  uint64_t size = 0;
  for (const Piece& piece : pieces_)
    size += piece.bytes.empty() ? piece.filler : piece.bytes.size();
  return size;
}

// Spells out the filler as well, so the whole size has to fit in memory; WriteTo holds at most one
// block of filler at a time.
std::vector<uint8_t> Pieces::Flat() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(Size()));
  for (const Piece& piece : pieces_) {
    bytes.insert(bytes.end(), piece.bytes.begin(), piece.bytes.end());
    for (uint64_t i = 0; i < piece.filler; ++i) bytes.push_back(FillerByte(i));
  }
  return bytes;
}

// Replaces an existing file. A write that fails leaves the stream in a failed state, so one check
// at the end covers the whole loop.
bool Pieces::WriteTo(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  std::vector<char> block;
  for (const Piece& piece : pieces_) {
    file.write(reinterpret_cast<const char*>(piece.bytes.data()),
               static_cast<std::streamsize>(piece.bytes.size()));
    for (uint64_t done = 0; done < piece.filler;) {
      const uint64_t n = std::min(kFillerBlock, piece.filler - done);
      block.resize(static_cast<size_t>(n));
      // The index runs on from done, not from 0, so the pattern has no seam between blocks.
      for (uint64_t i = 0; i < n; ++i)
        block[static_cast<size_t>(i)] = static_cast<char>(FillerByte(done + i));
      file.write(block.data(), static_cast<std::streamsize>(n));
      done += n;
    }
  }
  // Closing flushes what is still buffered, so an error that shows only then is also reported.
  file.close();
  return static_cast<bool>(file);
}

// Entry i of each list refers to entry i of the next: material i to texture i, texture i to image
// i, and image i holds uris[i]. The mesh uses material 0 whatever the number of images. The
// accessor's extras also carry a "uri" key, with an array of numbers as its value, outside the
// image list.
std::string ImagesJson(const std::vector<std::string>& uris) {
  std::string materials, textures, images;
  for (size_t i = 0; i < uris.size(); ++i) {
    const std::string n = std::to_string(i);
    const std::string comma = i == 0 ? "" : ",";
    materials += comma + "{\"name\":\"material" + n +
                 "\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":" + n +
                 "},\"metallicFactor\":0.0}}";
    textures += comma + "{\"extensions\":{\"MSFT_texture_dds\":{\"source\":" + n + "}}}";
    images += comma + "{\"uri\":" + JsonString(uris[i]) + "}";
  }
  return "{\"asset\":{\"generator\":\"Tarnwick fixture\",\"version\":\"2.0\"},"
         "\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         "\"nodes\":[{\"mesh\":0,\"name\":\"body\",\"translation\":[0.5,-1.25e2,3]}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}],"
         "\"materials\":[" +
         materials + "],\"textures\":[" + textures + "],\"images\":[" + images +
         "],\"buffers\":[{\"byteLength\":64}],"
         "\"bufferViews\":[{\"buffer\":0,\"byteLength\":64}],"
         "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":4,\"type\":\"VEC3\","
         "\"extras\":{\"uri\":[1,2]}}]}";
}

Pieces Glb(const GlbLayout& layout) {
  // Both chunks are rounded up to a multiple of 4. With 10 bytes of JSON and 5 of geometry they
  // take 12 and 8, and the total is 12 + 8 + 12 + 8 + 8 = 48.
  const uint64_t jsonPadded = (layout.Json.size() + 3) / 4 * 4;
  const uint64_t binPadded = (layout.BinBytes + 3) / 4 * 4;
  const uint64_t length = 12 + 8 + jsonPadded + (layout.BinBytes != 0 ? 8 + binPadded : 0);
  ByteWriter head;
  // A given Length replaces just this header field; the chunks and their sizes stay as worked out.
  head.Text("glTF").U32(layout.Version).U32(layout.Length.value_or(static_cast<uint32_t>(length)));
  head.U32(static_cast<uint32_t>(jsonPadded)).Text("JSON").Text(layout.Json);
  for (uint64_t i = layout.Json.size(); i < jsonPadded; ++i) {
    head.U8(static_cast<uint8_t>(layout.JsonPadding));
  }
  Pieces glb(head.Take());
  if (layout.BinBytes != 0) {
    ByteWriter bin;
    // In a GLB chunk the size comes before the tag, the reverse of the RIFF order in ChunkHead.
    bin.U32(static_cast<uint32_t>(binPadded)).FixedText("BIN", 4);
    glb.Bytes(bin.Take()).Filler(layout.BinBytes);
    glb.Bytes(std::vector<uint8_t>(static_cast<size_t>(binPadded - layout.BinBytes), 0));
  }
  return glb;
}

std::string ModelInfoXml(std::string_view guid, std::string_view name,
                         const std::vector<std::string>& lodFiles, bool upperInitials) {
  std::string xml = "<ModelInfo guid=\"" + std::string(guid) + "\" version=\"1.1\" " +
                    (upperInitials ? "Name" : "name") + "=\"" + XmlValue(name) + "\">\n<LODS>\n";
  // Each further LOD gets a quarter of the size before. The fraction is kept between rounds but
  // cut off in the text: 80.0, 20.0, 5.0, then 1.25 written as 1.0.
  double minSize = 80;
  for (const std::string& file : lodFiles) {
    xml += std::string("  <LOD ") + (upperInitials ? "MODELFILE" : "ModelFile") + "=\"" +
           XmlValue(file) + "\" " + (upperInitials ? "MinSize" : "minSize") + "=\"" +
           std::to_string(static_cast<int>(minSize)) + ".0\"/>\n";
    minSize /= 4;
  }
  return xml + "</LODS>\n</ModelInfo>\n";
}

Pieces GltfModel(const GltfModelLayout& layout) {
  uint64_t lodBytes = 0;
  // The 8 is the chunk header written before each LOD. Nothing is padded to an even length, so
  // these sums are exact.
  for (const Pieces& lod : layout.Lods) lodBytes += 8 + lod.Size();
  const uint64_t xmlBytes = layout.Xml.size() + static_cast<uint64_t>(layout.XmlZeros);
  Pieces model;
  ByteWriter head;
  // The RIFF size leaves out its own tag and size field. With 100 bytes of XML and one LOD of 48,
  // lodBytes is 56 and the field holds 4 + 8 + 100 + 8 + 56 = 176, for a model of 184 bytes.
  head.Text("RIFF").U32(static_cast<uint32_t>(4 + 8 + xmlBytes + 8 + lodBytes)).Text("GLTF");
  head.Bytes(ChunkHead("GXML", xmlBytes))
      .Text(layout.Xml)
      .Zeros(static_cast<size_t>(layout.XmlZeros));
  head.Bytes(ChunkHead("GLBD", lodBytes));
  model.Bytes(head.Take());
  for (const Pieces& lod : layout.Lods) {
    model.Bytes(ChunkHead(std::string_view("GLB\0", 4), lod.Size())).Append(lod);
  }
  return model;
}

Pieces SimpleGltfModel(const Guid& guid, std::string_view name,
                       const std::vector<std::vector<std::string>>& lodImages,
                       uint64_t geometryBytes) {
  GltfModelLayout layout;
  std::vector<std::string> files;
  for (size_t i = 0; i < lodImages.size(); ++i) {
    // Names and LODs are added in the same round, so the XML lists them in the order in which the
    // GLBs are stored.
    files.push_back(std::string(name) + "_LOD" + std::to_string(i) + ".gltf");
    layout.Lods.push_back(Glb({.Json = ImagesJson(lodImages[i]), .BinBytes = geometryBytes}));
  }
  // The XML writes the GUID in lower case.
  std::array<char, platform::kGuidTextSize> text;
  platform::FormGuidText(guid.data(), text.data());
  layout.Xml =
      ModelInfoXml(platform::AsciiLower(std::string_view(text.data(), text.size())), name, files);
  return GltfModel(layout);
}

Pieces MdlxModel(std::string_view name, const std::vector<std::string>& textures,
                 uint64_t geometryBytes) {
  MdlWriter head;
  head.BeginRiff("MDLX").Chunk("MDLH", std::vector<uint8_t>(36, 0)).ModelName(name);
  const std::vector<uint8_t> texts = MdlWriter().FsxText(textures).Take();
  const std::vector<uint8_t> mate = MdlWriter().Chunk("MATE", std::vector<uint8_t>(120, 0)).Take();
  // MDLD encloses the texture texts, the material chunk and VERB with its 8-byte header. Both
  // sizes count geometry that is appended only at the end, as filler, so VERB has to stay the last
  // chunk.
  const uint64_t mdld = texts.size() + mate.size() + 8 + geometryBytes;
  head.ChunkHeader("MDLD", static_cast<uint32_t>(mdld)).Raw(texts).Raw(mate);
  head.ChunkHeader("VERB", static_cast<uint32_t>(geometryBytes));
  std::vector<uint8_t> bytes = head.Take();
  // The RIFF size: everything after its field, the geometry included.
  PatchU32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8 + geometryBytes));
  Pieces model(std::move(bytes));
  model.Filler(geometryBytes);
  return model;
}

// One Model section comes first in the table; each type in moreSections adds a section with no
// groups. With two models and one extra type the group table is at 56 + 40 = 96 and the data at
// 112; the first model's offset is 48, behind two 24-byte entries, which puts it at 160 in the
// file.
Pieces PiecesLibrary(const std::vector<std::pair<Guid, Pieces>>& models,
                     const std::vector<uint32_t>& moreSections) {
  ByteWriter head;
  WriteHeader(head, {.SectionCount = static_cast<int32_t>(1 + moreSections.size())});
  head.PadTo(kCompilerTableOffset);
  const uint64_t groupTable = kCompilerTableOffset + kSectionEntrySize * (1 + moreSections.size());
  const uint64_t data = groupTable + kGroupHeaderSize;
  uint64_t modelBytes = 0;
  for (const auto& model : models) modelBytes += model.second.Size();
  const uint64_t entries = kModelEntrySize * models.size();
  WriteSectionEntry(head, {kTypeModel, 1, 1, static_cast<uint32_t>(groupTable), 16});
  for (const uint32_t type : moreSections) {
    WriteSectionEntry(head, {type, 1, 0, static_cast<uint32_t>(data), 0});
  }
  WriteGroupHeader(head, {0, static_cast<int32_t>(models.size()), static_cast<uint32_t>(data),
                          static_cast<int32_t>(entries + modelBytes)});
  // Offsets count from the start of the group's data, not of the file, so the first model begins
  // right after the entries. The models must be appended below in this same order, with nothing
  // between them.
  uint64_t offset = entries;
  for (const auto& [guid, model] : models) {
    WriteModelEntry(head, guid, static_cast<uint32_t>(offset), static_cast<uint32_t>(model.Size()));
    offset += model.Size();
  }
  Pieces file(head.Take());
  for (const auto& model : models) file.Append(model.second);
  return file;
}

}  // namespace tarnwick::fixture
