#pragma once
// Model-data records: a 24-byte entry (GUID, offset, length) and the chunk walk of the model data,
// a RIFF file of one of the forms below. The walk is the one place that knows the forms and their
// chunks; the glTF models' XML and JSON are read by bgl/gltf.h, fed the bytes of their chunks.

#include <string>
#include <string_view>
#include <vector>

#include "bgl/item.h"

namespace tarnwick {

// The model versions the chunk walk reads, by RIFF form.
inline constexpr int32_t kModelVersionFs9 = 9;      // "MDL9"
inline constexpr int32_t kModelVersionFsx = 10;     // "MDLX"
inline constexpr int32_t kModelVersionP3d = 20;     // "PV20", the chunk layout of "MDLX"
inline constexpr int32_t kModelVersionMsfs = 2020;  // "GLTF", the 2020 and 2024 generation
inline constexpr int32_t kModelVersionOther = -1;   // any other RIFF form
inline constexpr int32_t kModelVersionNoRiff = 0;

class TModelBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // In walk order. An MDL model's keep repeats and empty names; a glTF model's are the images of
  // its LODs, in LOD order, each name once (without regard to ASCII letter case, the first
  // spelling kept). The names, ModelName and LodFiles view the record's own copy of the bytes,
  // which lives as long as the record: the walk copies each name as it reads it, and the record
  // takes them in one piece when the walk ends, so nothing of them views the file's bytes, which
  // the next read or file may replace.
  std::pmr::vector<std::string_view> Textures{Memory()};
  std::string_view ModelName;
  // A glTF model's LOD files, as its XML names them, in order; empty for every other form.
  std::pmr::vector<std::string_view> LodFiles{Memory()};
  // 9 MDL9, 10 MDLX, 20 PV20 (Prepar3D, read as MDLX), 2020 GLTF, -1 other RIFF form, 0 not RIFF.
  int32_t ModelVersion = 0;

  bool SetupData() override;
  // The chunk walk. On entry result holds the group's DataOffset; on return kBglOk, with the file
  // position restored.
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }

 private:
  friend class ModelChunkWalk;

  // Where the walk found a name: among the file's bytes in memory, which stay while the file is
  // loaded (InFile), or else at its place among the bytes it staged while it read.
  struct NameAt {
    const char* InFile = nullptr;
    size_t At = 0;
    size_t Length = 0;
  };
  // Copies the names into names_ in one piece and points ModelName, Textures and LodFiles at the
  // copy.
  void KeepNames(std::string_view staged, NameAt name, const std::pmr::vector<NameAt>& textures,
                 const std::pmr::vector<NameAt>& lods);

  std::pmr::string names_{Memory()};
};

}  // namespace tarnwick
