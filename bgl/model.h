#pragma once
// Model-data records: a 24-byte entry (GUID, offset, length) and the MDL chunk walk.

#include <string>
#include <string_view>
#include <vector>

#include "bgl/item.h"

namespace tarnwick {

class TModelBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // In walk order, repeats and empty names kept. The names and ModelName view the record's own
  // copy of their bytes, made in one piece when the walk ends.
  std::pmr::vector<std::string_view> Textures{Memory()};
  std::string_view ModelName;
  int32_t ModelVersion = 0;  // 9 MDL9, 10 MDLX, -1 other RIFF form, 0 not RIFF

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
