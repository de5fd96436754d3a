#pragma once
// The opaque record kinds: the fixed part is kept as bytes, there are no children, and only
// TUnknownBGLItem renders text. ReadChildren sets the result to kBglOk (0) and reads nothing (the
// creation sequence never calls it for these kinds, whose AllowsSubs stays false).

#include "bgl/item.h"

namespace tarnwick {

// Markers (3), Boundary (4), Waypoint (5), Geopol (6): 6-byte header, fixed part Size - 6.
class TMarkersBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  void ReadChildren(BglImage&, int32_t& result) override { result = 0; }
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

class TBoundaryBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  void ReadChildren(BglImage&, int32_t& result) override { result = 0; }
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

class TWaypointBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  void ReadChildren(BglImage&, int32_t& result) override { result = 0; }
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

class TGeopolBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  void ReadChildren(BglImage&, int32_t& result) override { result = 0; }
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

// Records of kinds outside 0..11: header line, children flag and a byte dump (render/).
class TUnknownBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  void ReadChildren(BglImage&, int32_t& result) override { result = 0; }
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile& out, uint8_t depth) override;
  int32_t RenderClose(platform::TextFile& out, uint8_t depth) override;
};

// 4-byte header; the fixed part is Size - 4 when positive, sized and read by ReadData. As text
// for a person a placement (placement.h) is a line of its own (render/); otherwise, and as
// earlier releases rendered every Scenery record, nothing.
class TSceneryBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  bool SetupData() override;
  int32_t ReadData(BglImage& file) override;
  void ReadChildren(BglImage&, int32_t& result) override { result = 0; }
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile& out, uint8_t depth) override;
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }

  // How many bytes of the fixed part the file held; the rest are zeros.
  int32_t Delivered = 0;
};

// No header in the file; a 20-byte fixed part.
class TExclusionBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;
  bool SetupData() override;
  void ReadChildren(BglImage&, int32_t& result) override { result = 0; }
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderClose(platform::TextFile&, uint8_t) override { return 0; }
};

}  // namespace tarnwick
