#pragma once
// Model-data records: a 24-byte entry (GUID, offset, length) and the MDL chunk walk.

#include <string>
#include <vector>

#include "bgl/item.h"

namespace tarnwick {

class TModelBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  std::vector<std::string> Textures;  // in walk order, repeats and empty names kept
  std::string ModelName;
  int32_t ModelVersion = 0;  // 9 MDL9, 10 MDLX, -1 other RIFF form, 0 not RIFF

  bool SetupData() override;
  // The chunk walk. On entry result holds the group's DataOffset; on return 0, with the file
  // position restored.
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

}  // namespace tarnwick
