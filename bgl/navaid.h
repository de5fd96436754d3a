/*
 * SetupData sizes the fixed part by record ID, and ReadChildren then reads what Size leaves after
 * header and fixed part as records of the same class.
 */
#pragma once
// VOR and NDB records with headed children of their own class; they render nothing.

#include "bgl/item.h"

namespace tarnwick {

class TVORBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  bool SetupData() override;
  // A VOR of Size 50 leaves 50 - (34 + 6) = 10 bytes for children; if none of them is consumed,
  // result is kBglBadRecord.
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

class TNDBBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  // Only ID 23 sets AllowsSubs; other IDs keep the rest of the record as bytes.
  bool SetupData() override;
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

}  // namespace tarnwick
