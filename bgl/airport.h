#pragma once
// Airport and AddApt record trees: every node is a TAirportBGLItem.

#include <cstdint>
#include <string>
#include <vector>

#include "bgl/item.h"

namespace tarnwick {

// An airport's names: references to cells of the file object's NameStrings; null where the link
// holds no reference.
struct TAirportNameLink {
  uint32_t Ident = 0;
  const std::string* Region = nullptr;
  const std::string* Country = nullptr;
  const std::string* State = nullptr;
  const std::string* City = nullptr;
  const std::string* AirportName = nullptr;
};

// The ID of an airport record, the root of an airport tree that names link to.
inline constexpr uint16_t kAirportRecordID = 3;

class TAirportBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // Borrowed from the file object by the link step; null until then.
  const std::vector<TAirportNameLink>* NameLinks = nullptr;

  bool SetupData() override;
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile& out, uint8_t depth) override;
  int32_t RenderClose(platform::TextFile& out, uint8_t depth) override;
};

}  // namespace tarnwick
