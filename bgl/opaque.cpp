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
  if (n <= 0) return kBglOk;
  AllocData(n);
  // The read cannot fail (BglImage::Read); bytes it does not deliver stay zero.
  Delivered = file.Read(Data.data(), DataSize);
  return kBglOk;
}

bool TExclusionBGLItem::SetupData() {
  AllocData(Size);
  return true;
}

}  // namespace tarnwick
