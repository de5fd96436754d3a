#include "bgl/opaque.h"

#include "bgl/format.h"
#include "bgl/result.h"

namespace tarnwick {

// The fixed part is sized by ReadData, from the 4-byte header's size.
bool TSceneryBGLItem::SetupData() {
  return true;
}

int32_t TSceneryBGLItem::ReadData(BglImage& file) {
  const int32_t n = Size - kBglSceneryRecordHeaderSize;
  if (n <= 0) return 0;
  AllocData(n);
  return file.Read(Data.data(), DataSize) == -1 ? kBglBadRecord : kBglOk;
}

bool TExclusionBGLItem::SetupData() {
  AllocData(Size);
  return true;
}

}  // namespace tarnwick
