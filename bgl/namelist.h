#pragma once
// Name-list records: five name tables and the index entries (ID 0xF027) as children.

#include <string>
#include <vector>

#include "bgl/item.h"

namespace tarnwick {

class TNamelistBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // Only for ID 0x27: region, country, state, city and airport names, in table order.
  std::vector<std::string> Names;

  bool SetupData() override;
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile& out, uint8_t depth) override;
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }

  // One zero-terminated name at the current position; an empty name is the one-character string
  // holding a zero byte. The end of the file ends the name.
  static std::string ReadName(BglImage& file);
};

}  // namespace tarnwick
