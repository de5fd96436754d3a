#include "bgl/navaid.h"

#include "bgl/child_records.h"
#include "bgl/format.h"
#include "bgl/result.h"

namespace tarnwick {

namespace {

// The headed children of a VOR or NDB record, each of the parent's own class. Children that run
// past the space are accepted: only a consumed count of 0 at the end fails the record.
template <class T>
void ReadNavaidChildren(T& parent, BglImage& file, int32_t& result) {
  result = kBglOk;
  // In 64 bits: no Size or DataSize a file holds can wrap the space.
  const int64_t space = int64_t{parent.Size} - (int64_t{parent.DataSize} + kBglRecordHeaderSize);
  int64_t consumed = 0;
  if (space > 0) {
    ReadHeadedChildren(parent, file, space, consumed);
    if (consumed == 0) result = kBglBadRecord;
  }
  parent.ChildCount = static_cast<int32_t>(parent.Children.size());
}

}  // namespace

bool TVORBGLItem::SetupData() {
  switch (ID) {
    case 19:
      AllocData(34);
      AllowsSubs = true;
      break;
    case 20:
      AllocData(10);
      break;
    case 21:
      AllocData(22);
      break;
    case 22:
      AllocData(18);
      break;
    default:
      AllocRestOfRecord();
      break;
  }
  return true;
}

void TVORBGLItem::ReadChildren(BglImage& file, int32_t& result) {
  ReadNavaidChildren(*this, file, result);
}

bool TNDBBGLItem::SetupData() {
  if (ID == 23) {
    AllocData(34);
    AllowsSubs = true;
  } else {
    AllocRestOfRecord();
  }
  return true;
}

void TNDBBGLItem::ReadChildren(BglImage& file, int32_t& result) {
  ReadNavaidChildren(*this, file, result);
}

}  // namespace tarnwick
