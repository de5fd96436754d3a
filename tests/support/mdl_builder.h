#pragma once
// Writes MDL model data (a RIFF file) chunk by chunk, exactly as told: no pad bytes between
// chunks, and a size is back-patched only by the End... call that closes what a Begin... call
// opened. Explicit-size forms write any declared size, so damaged models are as easy to make as
// valid ones.
//
//   MdlWriter mdl;
//   mdl.BeginRiff("MDLX").ModelName("tree").BeginChunk("MDLD").FsxText({"bark.dds"})
//      .EndChunk().EndRiff();
//   std::vector<uint8_t> bytes = mdl.Take();

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/byte_writer.h"

namespace tarnwick::fixture {

// Bytes of an FS9 texture entry that precede its 64-byte name field.
inline constexpr uint32_t kFs9TextureEntryHead = 16;
// Width of a texture name field.
inline constexpr uint32_t kTextureNameWidth = 64;

class MdlWriter {
 public:
  // "RIFF", a size to be patched by EndRiff, and the 4-byte form type ("MDL9", "MDLX", ...).
  MdlWriter& BeginRiff(std::string_view form);
  // Patches the RIFF size: every byte written after the size field, the form type included.
  MdlWriter& EndRiff();
  // "RIFF", the given size as is, and the form type; nothing is patched later.
  MdlWriter& RiffHeader(std::string_view form, uint32_t declaredSize);

  // A chunk header (tag, size 0) whose size EndChunk patches to the bytes written in between.
  // Chunks opened this way nest; EndChunk closes the innermost one.
  MdlWriter& BeginChunk(std::string_view tag);
  MdlWriter& EndChunk();
  // A whole chunk: tag, size = data.size(), data.
  MdlWriter& Chunk(std::string_view tag, const std::vector<uint8_t>& data);
  // A whole chunk with any declared size: tag, declaredSize, then exactly data.
  MdlWriter& Chunk(std::string_view tag, uint32_t declaredSize, const std::vector<uint8_t>& data);
  // Only a chunk header: tag and the declared size.
  MdlWriter& ChunkHeader(std::string_view tag, uint32_t declaredSize);

  // "MDLN" holding name and one terminating zero byte (S = name.size() + 1).
  MdlWriter& ModelName(std::string_view name);
  // "TEXT" in the FS9 layout: 2 bytes, the 16-bit count, 4 bytes, per texture 16 bytes and a
  // 64-byte name field, 2 bytes. The size field is 10 + 80 n unless declaredSize is given.
  MdlWriter& Fs9Text(const std::vector<std::string>& textures);
  MdlWriter& Fs9Text(const std::vector<std::string>& textures, uint32_t declaredSize);
  // "TEXT" in the FSX layout: one 64-byte name field per texture, size 64 n.
  MdlWriter& FsxText(const std::vector<std::string>& textures);

  // Any bytes, as they are.
  MdlWriter& Raw(const std::vector<uint8_t>& bytes);
  MdlWriter& Text(std::string_view text);

  ByteWriter& Writer() { return writer_; }
  size_t Size() const { return writer_.Size(); }
  std::vector<uint8_t> Take() { return writer_.Take(); }

 private:
  ByteWriter writer_;
  std::vector<size_t> open_;  // positions of the size fields still to patch
  size_t riffSizeAt_ = 0;
  bool riffOpen_ = false;
};

// One 64-byte texture name field: the name's bytes, then zeros (cut at 64).
std::vector<uint8_t> TextureNameField(std::string_view name);

// A plain, valid model as the simulator's tools write it.
//   version 9:  RIFF MDL9 { MDLH, MDLN, EXTE { TEXT (FS9 layout), BGL_ } }
//   version 10: RIFF MDLX { MDLH, MDLN, MDLD { TEXT (FSX layout), MATE } }
//   version 20: the same with the Prepar3D form PV20 in place of MDLX
// Any other version gives a RIFF with the form "MDL?" holding only MDLH.
std::vector<uint8_t> SimpleModel(int version, std::string_view name,
                                 const std::vector<std::string>& textures);

}  // namespace tarnwick::fixture
