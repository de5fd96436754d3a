#include "bgl/airport.h"

#include <algorithm>
#include <span>

#include "bgl/child_records.h"
#include "bgl/format.h"
#include "bgl/result.h"

namespace tarnwick {

namespace {

// A list of fixed-size entries that have no header in the file; the reader gives each entry the
// list's synthetic ID and the entry size as its Size.
struct CountedList {
  uint16_t entryId;
  int32_t entrySize;
  int32_t countAt;   // fixed-part offset of the count
  bool countIsByte;  // an 8-bit count; otherwise 16-bit, possibly unaligned
};

enum class ChildLayout {
  None,
  Headed,                   // records with headers of their own
  Lists,                    // the counted lists, nothing after them
  ListsThenSkip,            // the counted lists, then the rest of the record is skipped
  OptionalEntryThenHeaded,  // a 0xF02C entry when fixed-part byte 0 is 2, then headed
};

constexpr int32_t kRestOfRecord = -1;  // fixed part Size - 6

struct RecordShape {
  int32_t fixedPart = kRestOfRecord;
  bool allowsSubs = false;
  ChildLayout layout = ChildLayout::None;
  std::span<const CountedList> lists;
};

constexpr CountedList kList26[] = {{0xF01A, 12, 0, false}};
constexpr CountedList kList28[] = {{0xF01C, 20, 0, false}};
constexpr CountedList kList34[] = {{0xF022, 34, 1, true}};
constexpr CountedList kList45[] = {{0xF02D, 44, 0, false}};
constexpr CountedList kLists48[] = {{0xF037, 8, 2, false}, {0xF137, 6, 4, false}};
constexpr CountedList kLists49[] = {{0xF037, 8, 2, false}, {0xF031, 8, 4, false}};
constexpr CountedList kLists51[] = {
    {0xF033, 4, 2, true}, {0xF133, 4, 3, true}, {0xF233, 4, 4, true}};
constexpr CountedList kList55[] = {{0xF037, 8, 1, false}};

constexpr uint16_t kOptionalEntryId = 0xF02C;
constexpr int32_t kOptionalEntrySize = 16;

RecordShape ShapeOf(uint16_t id) {
  using enum ChildLayout;
  switch (id) {
    case 3:
    case 4:
      return {46, true, Headed, {}};
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 20:
      return {10, false, None, {}};
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 22:
      return {18, false, None, {}};
    case 15:
    case 16:
      return {2, false, None, {}};
    case 19:
      return {34, true, Headed, {}};
    case 21:
      return {22, false, None, {}};
    case 26:
      return {2, true, Lists, kList26};
    case 28:
      return {2, true, Lists, kList28};
    case 34:
      return {22, true, Lists, kList34};
    case 36:
      return {26, true, Headed, {}};
    case 38:
      return {30, false, None, {}};
    case 44:
      return {14, true, OptionalEntryThenHeaded, {}};
    case 45:
    case 46:
    case 47:
      return {2, true, Lists, kList45};
    case 48:
      return {6, true, ListsThenSkip, kLists48};
    // 49 and 51 carry list layouts that take effect only for a fixed part shorter than the body.
    // With these fixed parts they never do: 49 has no children flag, and 51's fixed part takes
    // the whole record, so its space for children is never positive.
    case 49:
      return {kRestOfRecord, false, Lists, kLists49};
    case 50:
      return {38, false, None, {}};
    case 51:
      return {kRestOfRecord, true, Lists, kLists51};
    case 55:
      return {3, true, ListsThenSkip, kList55};
    case 60:
      return {50, true, Headed, {}};
    case 0xF01A:
      return {12, false, None, {}};
    case 0xF01C:
      return {20, false, None, {}};
    case 0xF022:
      return {34, false, None, {}};
    case 0xF02C:
      return {16, false, None, {}};
    case 0xF02D:
      return {44, false, None, {}};
    case 0xF031:
    case 0xF037:
      return {8, false, None, {}};
    case 0xF033:
    case 0xF133:
    case 0xF233:
      return {4, false, None, {}};
    case 0xF137:
      return {6, false, None, {}};
    default:
      return {};
  }
}

// Makes the entries of one counted list, all of them even when some fail.
//
// Guard: a count is trusted, and entries beyond the end of the file read nothing. Such entries
// are all alike (zero-filled, same ID and size, same outcome), so only the first of them is made
// and the others are counted as it went: their sizes added when it stood, the count left at 0 when
// it failed. A list thus holds at most the entries the rest of the file can supply plus one, and
// a damaged count cannot make a small file cost memory out of proportion to its size.
void CreateEntries(TAirportBGLItem& parent, BglImage& file, const CountedList& list,
                   int64_t& consumed) {
  const int64_t count =
      list.countIsByte ? LoadU8(parent.Data, list.countAt) : LoadU16(parent.Data, list.countAt);
  for (int64_t made = 0; made < count; ++made) {
    const bool beyondEnd = file.Position() >= file.Length();
    const bool stood = CreateChild(parent, file, list.entryId, list.entrySize, consumed);
    if (beyondEnd) {
      if (stood) consumed += (count - made - 1) * list.entrySize;
      return;
    }
  }
}

// Advances by rest bytes, but never past the end of the file.
void SkipTrailingBytes(BglImage& file, int64_t rest) {
  if (rest <= 0 || file.Position() >= file.Length()) return;
  file.Seek(std::min(file.Position() + rest, file.Length()), SeekFrom::Begin);
}

}  // namespace

NameLinkList::NameLinkList(std::initializer_list<TAirportNameLink> links) {
  for (const TAirportNameLink& link : links) push_back(link);
}

void NameLinkList::push_back(const TAirportNameLink& link) {
  firstOfIdent_.try_emplace(link.Ident, links_.size());  // a later link of an ident is not found
  links_.push_back(link);
}

void NameLinkList::clear() {
  links_.clear();
  firstOfIdent_.clear();
}

const TAirportNameLink* NameLinkList::First(uint32_t ident) const {
  const auto found = firstOfIdent_.find(ident);
  return found == firstOfIdent_.end() ? nullptr : &links_[found->second];
}

bool TAirportBGLItem::SetupData() {
  const RecordShape shape = ShapeOf(ID);
  if (shape.fixedPart == kRestOfRecord) {
    AllocRestOfRecord();
  } else {
    AllocData(shape.fixedPart);
  }
  if (shape.allowsSubs) AllowsSubs = true;
  return true;
}

void TAirportBGLItem::ReadChildren(BglImage& file, int32_t& result) {
  result = kBglOk;
  // Space and consumed count are kept in 64 bits: no Size or DataSize a file holds can wrap them,
  // and for every value that does not wrap in 32 bits the comparisons come out the same.
  const int64_t space = int64_t{Size} - (int64_t{DataSize} + kBglRecordHeaderSize);
  int64_t consumed = 0;
  if (space > 0) {
    const RecordShape shape = ShapeOf(ID);
    for (const CountedList& list : shape.lists) CreateEntries(*this, file, list, consumed);

    if (shape.layout == ChildLayout::ListsThenSkip && consumed != 0) {
      SkipTrailingBytes(file, space - consumed);
      consumed = space;
    }
    if (shape.layout == ChildLayout::OptionalEntryThenHeaded && LoadU8(Data, 0) == 2) {
      CreateChild(*this, file, kOptionalEntryId, kOptionalEntrySize, consumed);
    }
    // At least one header is read, also when an optional entry already filled the space.
    if (shape.layout == ChildLayout::Headed ||
        shape.layout == ChildLayout::OptionalEntryThenHeaded) {
      ReadHeadedChildren(*this, file, space, consumed);
    }
    if (consumed != space) result = kBglBadRecord;
  }
  ChildCount = static_cast<int32_t>(Children.size());
}

}  // namespace tarnwick
