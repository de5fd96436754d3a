#pragma once
// Airport and AddApt record trees: every node is a TAirportBGLItem.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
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

// A file's airport-name links in list order, indexed by identifier as they are added, so that an
// airport's link is found in one step however many links and airports a file holds.
class NameLinkList {
 public:
  NameLinkList() = default;
  NameLinkList(std::initializer_list<TAirportNameLink> links);

  void push_back(const TAirportNameLink& link);
  void clear();
  size_t size() const { return links_.size(); }
  bool empty() const { return links_.empty(); }
  const TAirportNameLink& operator[](size_t i) const { return links_[i]; }
  const TAirportNameLink& at(size_t i) const { return links_.at(i); }
  std::vector<TAirportNameLink>::const_iterator begin() const { return links_.begin(); }
  std::vector<TAirportNameLink>::const_iterator end() const { return links_.end(); }

  // The first link, in list order, whose Ident is ident (all 32 bits); null when there is none.
  const TAirportNameLink* First(uint32_t ident) const;

 private:
  std::vector<TAirportNameLink> links_;
  std::unordered_map<uint32_t, size_t> firstOfIdent_;
};

// The ID of an airport record, the root of an airport tree that names link to.
inline constexpr uint16_t kAirportRecordID = 3;
// The airport records of FSX files and of the later form; their leading fields (position,
// altitude, magnetic variation, identifier) lie at the offsets of the ID-3 form's.
inline constexpr uint16_t kFsxAirportRecordID = 0x3C;
inline constexpr uint16_t kLaterAirportRecordID = 0xAB;
// Whether id is one of the three airport records that names link to.
constexpr bool IsAirportRecordID(uint16_t id) {
  return id == kAirportRecordID || id == kFsxAirportRecordID || id == kLaterAirportRecordID;
}

// Which airport records render an airport block: the FS9 form (ID 3) alone, or the newer forms
// (IDs 0x3C and 0xAB) as well.
enum class AirportForms : uint8_t { Fs9, Newer };

class TAirportBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // Borrowed from the file object by the link step; null until then.
  const NameLinkList* NameLinks = nullptr;
  // Set on a file's top-level airport records by TNewBGL::DrawAirportForms.
  AirportForms Forms = AirportForms::Fs9;

  // The fixed part's fields that the link step and the renderer read; 0 where the fixed part is
  // too short to hold them.
  uint32_t Longitude() const { return LoadU32(Data, 6); }
  uint32_t Latitude() const { return LoadU32(Data, 10); }
  int32_t Altitude() const { return LoadI32(Data, 14); }     // thousandths of a metre
  uint32_t MagVarBits() const { return LoadU32(Data, 30); }  // a 32-bit float
  uint32_t Ident() const { return LoadU32(Data, 34); }
  // The bytes the fields above need.
  static constexpr int32_t kFieldsSize = 38;

  bool SetupData() override;
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile& out, uint8_t depth) override;
  int32_t RenderClose(platform::TextFile& out, uint8_t depth) override;

 private:
  bool DrawsAirportBlock() const;
};

}  // namespace tarnwick
