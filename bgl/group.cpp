#include "bgl/group.h"

#include <algorithm>

#include "bgl/airport.h"
#include "bgl/format.h"
#include "bgl/model.h"
#include "bgl/namelist.h"
#include "bgl/navaid.h"
#include "bgl/opaque.h"
#include "bgl/result.h"
#include "platform/notice.h"

namespace tarnwick {

namespace {

// How many fixed-size entries a run may make: the file could hold no more than its length in
// such entries, plus one for a partial entry. Entries past the end of the file read as zeros and
// are still made, but no count can make millions of them.
int64_t EntryLimit(const BglImage& file, int64_t entrySize) {
  return file.Length() / entrySize + 1;
}

// The two counters of a record loop, and the loop's steps shared by every kind.
class RecordLoop {
 public:
  RecordLoop(TBGLGroup& group, BglImage& file) : group_(group), file_(file) {}

  int64_t consumed = 0;
  int64_t made = 0;

  // Sizes and the group's DataSize are compared in 64 bits, so no sum can wrap.
  bool Fits(int64_t size) const { return size <= static_cast<int64_t>(group_.DataSize) - consumed; }

  // Makes the record; size is in-out as CreateRecord leaves it. True when the record stands.
  bool Make(uint16_t id, int32_t& size) {
    if (group_.CreateRecord(file_, id, size) != kBglOk) {
      consumed = 0;
      return false;
    }
    consumed += size;
    ++made;
    return true;
  }

  // One headed record: header, fit test, creation. False when the loop must end here: a header
  // cut short or unread (the loop would read it again forever), a record that did not fit or
  // failed (consumed is then 0), or a record whose size, as the factory used it, is 0 or less
  // and so makes no progress through the group. A name-list record's header size only serves
  // the fit test; the record's size is the group's DataSize, on which progress is judged.
  template <class SizeField>
  bool Headed() {
    uint16_t id = 0;
    SizeField headerSize = 0;
    int32_t delivered = ReadField(file_, id);
    delivered += ReadField(file_, headerSize);
    if (delivered != static_cast<int32_t>(sizeof id + sizeof headerSize)) return false;
    if (!Fits(headerSize)) {
      consumed = 0;
      return false;
    }
    int32_t size = static_cast<int32_t>(headerSize);
    return Make(id, size) && size > 0;
  }

 private:
  TBGLGroup& group_;
  BglImage& file_;
};

}  // namespace

TBGLGroup::TBGLGroup(TBGLSectionKind kind, BglImage& file, int64_t& delivered,
                     platform::Notifier& notifier)
    : Kind(kind) {
  delivered += ReadField(file, CellID);
  DecodeCellID(CellID, CellEvenBits, CellOddBits);
  delivered += ReadField(file, RecordCount);
  delivered += ReadField(file, DataOffset);
  delivered += ReadField(file, DataSize);
  if ((Kind == TBGLSectionKind::Boundary || Kind == TBGLSectionKind::Geopol) && DataSize == 0) {
    notifier.Notify("Boundary/Geopol");
  }
}

void TBGLGroup::DecodeCellID(uint32_t cellId, int32_t& evenBits, int32_t& oddBits) {
  // Bits 0..16 only: the even value takes bits 0, 2, .., 16, the odd value bits 1, 3, .., 15.
  uint32_t even = 0;
  uint32_t odd = 0;
  for (unsigned i = 0; i <= 8; ++i) even |= ((cellId >> (2 * i)) & 1u) << i;
  for (unsigned i = 0; i <= 7; ++i) odd |= ((cellId >> (2 * i + 1)) & 1u) << i;
  evenBits = static_cast<int32_t>(even << 21);
  oddBits = static_cast<int32_t>(odd << 21);
}

int32_t TBGLGroup::LoadRecords(BglImage& file) {
  file.Seek(DataOffset, SeekFrom::Begin);
  RecordLoop loop(*this, file);
  switch (Kind) {
    case TBGLSectionKind::Scenery:
      // Until the group is full; Headed ends the loop on everything else.
      while (loop.Headed<uint16_t>() && loop.consumed != DataSize) {
      }
      if (loop.consumed != 0) RecordCount = static_cast<int32_t>(loop.made);
      break;
    case TBGLSectionKind::Model: {
      // No headers, so RecordCount alone drives the loop: 0 or less makes nothing, and a count
      // beyond what the file could hold is cut to that; the cut run then counts as complete.
      if (RecordCount <= 0) break;
      const int64_t count = std::min<int64_t>(RecordCount, EntryLimit(file, kBglModelEntrySize));
      Items.reserve(Items.size() + static_cast<size_t>(count));
      int32_t size = kBglModelEntrySize;
      while (loop.Make(kBglModelRecordID, size) && loop.made != count) {
      }
      if (loop.consumed != 0) loop.consumed = DataSize;
      break;
    }
    case TBGLSectionKind::Exclusion: {
      // The fit test bounds the run by DataSize; the file's length bounds it as well, whatever
      // RecordCount and DataSize say.
      const int64_t limit = EntryLimit(file, kBglExclusionEntrySize);
      for (;;) {
        int32_t size = kBglExclusionEntrySize;
        if (!loop.Fits(size)) {
          loop.consumed = 0;
          break;
        }
        if (!loop.Make(kBglExclusionRecordID, size) || loop.made == RecordCount ||
            loop.made >= limit) {
          break;
        }
      }
      break;
    }
    default:
      while (loop.Headed<int32_t>() && loop.consumed < DataSize) {
      }
      break;
  }
  return loop.consumed == DataSize ? kBglOk : kBglBadGroup;
}

int32_t TBGLGroup::CreateRecord(BglImage& file, uint16_t id, int32_t& size) {
  int32_t result = 0;
  std::unique_ptr<TNewBGLItem> record;
  switch (Kind) {
    case TBGLSectionKind::Airport:
    case TBGLSectionKind::AddApt:
      record = TNewBGLItem::Make<TAirportBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::VOR:
      record = TNewBGLItem::Make<TVORBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::NDB:
      record = TNewBGLItem::Make<TNDBBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::Markers:
      record = TNewBGLItem::Make<TMarkersBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::Boundary:
      record = TNewBGLItem::Make<TBoundaryBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::Waypoint:
      record = TNewBGLItem::Make<TWaypointBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::Geopol:
      record = TNewBGLItem::Make<TGeopolBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::Scenery:
      record = TNewBGLItem::Make<TSceneryBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::Namelist:
      // One record covers the whole group.
      size = DataSize;
      record = TNewBGLItem::Make<TNamelistBGLItem>(file, id, size, result);
      break;
    case TBGLSectionKind::Model:
      // The walk finds the model data from the group's data offset.
      result = static_cast<int32_t>(DataOffset);
      record =
          TNewBGLItem::Make<TModelBGLItem>(file, kBglModelRecordID, kBglModelEntrySize, result);
      break;
    case TBGLSectionKind::Exclusion:
      record = TNewBGLItem::Make<TExclusionBGLItem>(file, kBglExclusionRecordID,
                                                    kBglExclusionEntrySize, result);
      break;
    default:
      record = TNewBGLItem::Make<TUnknownBGLItem>(file, id, size, result);
      break;
  }
  if (result < 0) return result;
  Items.push_back(std::move(record));
  return kBglOk;
}

}  // namespace tarnwick
