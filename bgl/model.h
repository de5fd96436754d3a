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

  // In walk order, repeats and empty names kept. The names and ModelName view the record's own
  // copy of their bytes, made in one piece when the walk ends.
  std::pmr::vector<std::string_view> Textures{Memory()};
  std::string_view ModelName;
  // 9 MDL9, 10 MDLX, 20 PV20 (Prepar3D, read as MDLX), -1 other RIFF form, 0 not RIFF.
  int32_t ModelVersion = 0;

  bool SetupData() override;
  // The chunk walk. On entry result holds the group's DataOffset; on return 0, with the file
  // position restored.
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }

 private:
  // The walk's names view the file's image; they are copied here before it goes.
  void KeepNames();

  std::pmr::string names_{Memory()};
};

}  // namespace tarnwick
