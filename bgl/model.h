#pragma once
// Model-data records: a 24-byte entry (GUID, offset, length) and the MDL chunk walk.

#include <string>
#include <string_view>
#include <vector>

#include "bgl/item.h"

namespace tarnwick {

// The model versions the chunk walk reads, by RIFF form.
inline constexpr int32_t kModelVersionFs9 = 9;     // "MDL9"
inline constexpr int32_t kModelVersionFsx = 10;    // "MDLX"
inline constexpr int32_t kModelVersionP3d = 20;    // "PV20", the chunk layout of "MDLX"
inline constexpr int32_t kModelVersionOther = -1;  // any other RIFF form
inline constexpr int32_t kModelVersionNoRiff = 0;

class TModelBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // In walk order, repeats and empty names kept. During the chunk walk the names and ModelName are
  // views into the file's image (the image buffer a caller may reuse for the next file); KeepNames
  // copies their bytes into the record in one piece when the walk ends, and from then on they view
  // that copy, which lives as long as the record.
  std::pmr::vector<std::string_view> Textures{Memory()};
  std::string_view ModelName;
  // 9 MDL9, 10 MDLX, 20 PV20 (Prepar3D, read as MDLX), -1 other RIFF form, 0 not RIFF.
  int32_t ModelVersion = 0;

  bool SetupData() override;
  // The chunk walk. On entry result holds the group's DataOffset; on return kBglOk, with the file
  // position restored.
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }

 private:
  // Copies the names the walk found, which view the file's image, into names_ and points Textures
  // and ModelName at the copy, so that the record holds nothing of the image.
  void KeepNames();

  std::pmr::string names_{Memory()};
};

}  // namespace tarnwick
