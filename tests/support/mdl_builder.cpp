/*
 * Appends RIFF and chunk headers with their payloads to one ByteWriter and fills in a size once
 * the bytes it covers are written. Open chunks wait on a stack of size-field positions, while the
 * RIFF header has one position and a flag of its own. EndRiff therefore closes no chunk: each
 * BeginChunk needs its own EndChunk, or its size stays 0. SimpleModel shows the whole sequence,
 * from BeginRiff to Take.
 */
#include "tests/support/mdl_builder.h"

namespace tarnwick::fixture {

namespace {
// Tags are 4 bytes; shorter text is zero-filled, longer text is cut.
void WriteTag(ByteWriter& out, std::string_view tag) {
  out.FixedText(tag, 4);
}
}  // namespace

MdlWriter& MdlWriter::BeginRiff(std::string_view form) {
  WriteTag(writer_, "RIFF");
  riffSizeAt_ = writer_.Size();
  riffOpen_ = true;
  writer_.U32(0);
  WriteTag(writer_, form);
  return *this;
}

MdlWriter& MdlWriter::EndRiff() {
  if (riffOpen_) {
    // The 4 taken off is the size field itself. With nothing between BeginRiff and EndRiff at the
    // start of the data, the field lies at 4 and the end at 12, so the size is 4, the form type.
    writer_.PatchU32(riffSizeAt_, static_cast<uint32_t>(writer_.Size() - riffSizeAt_ - 4));
    riffOpen_ = false;
  }
  return *this;
}

MdlWriter& MdlWriter::RiffHeader(std::string_view form, uint32_t declaredSize) {
  WriteTag(writer_, "RIFF");
  // riffOpen_ is left alone, so an EndRiff after this call alone patches nothing and the declared
  // size stands.
  writer_.U32(declaredSize);
  WriteTag(writer_, form);
  return *this;
}

MdlWriter& MdlWriter::BeginChunk(std::string_view tag) {
  WriteTag(writer_, tag);
  // The position is taken before the placeholder is written, so it names the size field and not
  // the payload.
  open_.push_back(writer_.Size());
  writer_.U32(0);
  return *this;
}

MdlWriter& MdlWriter::EndChunk() {
  if (!open_.empty()) {
    const size_t at = open_.back();
    open_.pop_back();
    writer_.PatchU32(at, static_cast<uint32_t>(writer_.Size() - at - 4));
  }
  return *this;
}

MdlWriter& MdlWriter::Chunk(std::string_view tag, const std::vector<uint8_t>& data) {
  return Chunk(tag, static_cast<uint32_t>(data.size()), data);
}

MdlWriter& MdlWriter::Chunk(std::string_view tag, uint32_t declaredSize,
                            const std::vector<uint8_t>& data) {
  ChunkHeader(tag, declaredSize);
  writer_.Bytes(data);
  return *this;
}

MdlWriter& MdlWriter::ChunkHeader(std::string_view tag, uint32_t declaredSize) {
  WriteTag(writer_, tag);
  writer_.U32(declaredSize);
  return *this;
}

MdlWriter& MdlWriter::ModelName(std::string_view name) {
  // The terminating zero is counted but no pad byte follows: "tree" declares 5, and the next tag
  // starts right after those 5 bytes.
  ChunkHeader("MDLN", static_cast<uint32_t>(name.size() + 1));
  writer_.Text(name).U8(0);
  return *this;
}

MdlWriter& MdlWriter::Fs9Text(const std::vector<std::string>& textures) {
  // 10 is the 8 bytes before the entries plus the 2 after them, and 80 is 16 + 64. Two textures
  // give 170.
  return Fs9Text(textures, static_cast<uint32_t>(10 + 80 * textures.size()));
}

MdlWriter& MdlWriter::Fs9Text(const std::vector<std::string>& textures, uint32_t declaredSize) {
  ChunkHeader("TEXT", declaredSize);
  writer_.U16(1).U16(static_cast<uint16_t>(textures.size())).U32(0);
  uint32_t index = 0;
  for (const std::string& name : textures) {
    // class, colour, index, size: four 32-bit values the reader skips
    writer_.U32(1).U32(0xFFFFFFFF).U32(index++).U32(0);
    writer_.FixedText(name, kTextureNameWidth);
  }
  writer_.U16(0);
  return *this;
}

MdlWriter& MdlWriter::FsxText(const std::vector<std::string>& textures) {
  ChunkHeader("TEXT", static_cast<uint32_t>(kTextureNameWidth * textures.size()));
  for (const std::string& name : textures) writer_.FixedText(name, kTextureNameWidth);
  return *this;
}

MdlWriter& MdlWriter::Raw(const std::vector<uint8_t>& bytes) {
  writer_.Bytes(bytes);
  return *this;
}

MdlWriter& MdlWriter::Text(std::string_view text) {
  writer_.Text(text);
  return *this;
}

std::vector<uint8_t> TextureNameField(std::string_view name) {
  ByteWriter field;
  field.FixedText(name, kTextureNameWidth);
  return field.Take();
}

std::vector<uint8_t> SimpleModel(int version, std::string_view name,
                                 const std::vector<std::string>& textures) {
  // A small model header: radius and a bounding box, enough to look like the real thing.
  ByteWriter header;
  header.U32(0x44).U32(0).F32(12.5f).F32(-6.f).F32(0.f).F32(-6.f).F32(6.f).F32(9.f).F32(6.f);

  MdlWriter mdl;
  if (version == 9) {
    mdl.BeginRiff("MDL9").Chunk("MDLH", header.Bytes()).ModelName(name);
    mdl.BeginChunk("EXTE").Fs9Text(textures).Chunk("BGL_", {0x22, 0x00, 0x00, 0x00}).EndChunk();
  } else if (version == 10 || version == 20) {
    mdl.BeginRiff(version == 10 ? "MDLX" : "PV20").Chunk("MDLH", header.Bytes()).ModelName(name);
    // Both inner chunks must be written before EndChunk, because MDLD's size includes their 8-byte
    // headers. One texture gives (8 + 64) + (8 + 120) = 200.
    mdl.BeginChunk("MDLD").FsxText(textures).Chunk("MATE", std::vector<uint8_t>(120, 0));
    mdl.EndChunk();
  } else {
    mdl.BeginRiff("MDL?").Chunk("MDLH", header.Bytes());
  }
  mdl.EndRiff();
  return mdl.Take();
}

}  // namespace tarnwick::fixture
