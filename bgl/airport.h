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

class TAirportBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // Borrowed from the file object by the link step; null until then.
  const NameLinkList* NameLinks = nullptr;

  bool SetupData() override;
  void ReadChildren(BglImage& file, int32_t& result) override;
  int32_t PreRender(platform::TextFile&, uint8_t) override { return 0; }
  int32_t RenderOpen(platform::TextFile& out, uint8_t depth) override;
  int32_t RenderClose(platform::TextFile& out, uint8_t depth) override;
};

}  // namespace tarnwick
