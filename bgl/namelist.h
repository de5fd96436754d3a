#pragma once
// Name-list records: five name tables and the index entries (ID 0xF027) as children.

#include <cstdint>
#include <string>
#include <vector>

#include "bgl/item.h"

namespace tarnwick {

// The name-list record, and its index entries (children made by the reader).
inline constexpr uint16_t kNameListRecordID = 0x27;
inline constexpr uint16_t kNameIndexEntryID = 0xF027;

// The five name tables, in record order.
enum class NameTable : uint8_t { Regions, Countries, States, Cities, Airports };
inline constexpr int kNameTableCount = 5;

// What an index entry (ID 0xF027) says of one airport: its identifier and the position of each of
// its names within its table.
struct NameIndexEntry {
  uint32_t Ident = 0;
  uint8_t Region = 0;
  uint8_t Country = 0;
  uint16_t State = 0;  // the entry's state word shifted right by 4
  uint16_t City = 0;
  uint16_t Airport = 0;
};

class TNamelistBGLItem final : public TNewBGLItem {
 public:
  using TNewBGLItem::TNewBGLItem;

  // Only for ID 0x27: region, country, state, city and airport names, in table order.
  std::vector<std::string> Names;

  // Of a name-list record (ID 0x27): the count of names its fixed part declares for a table.
  uint16_t NameCount(NameTable table) const;
  // Of an index entry (ID 0xF027): its fields.
  NameIndexEntry IndexEntry() const;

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
