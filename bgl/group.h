#pragma once
// A section's groups (subsections), their record loops and the record factory.

#include <cstdint>
#include <memory>
#include <vector>

#include "bgl/image.h"
#include "bgl/item.h"
#include "bgl/kinds.h"

namespace tarnwick {

namespace platform {
class Notifier;
}

class TBGLGroup {
 public:
  // Reads one 16-byte group header at the current position, adding each read's count to
  // delivered. Shows the "Boundary/Geopol" notice for a Boundary or Geopol group of DataSize 0.
  TBGLGroup(TBGLSectionKind kind, BglImage& file, int64_t& delivered, platform::Notifier& notifier);

  TBGLSectionKind Kind;
  uint32_t CellID = 0;
  int32_t RecordCount = 0;
  std::vector<std::unique_ptr<TNewBGLItem>> Items;
  int32_t CellOddBits = 0;
  int32_t CellEvenBits = 0;
  uint32_t DataOffset = 0;
  int32_t DataSize = 0;

  // Bits 0..16 of cellId split into the even and odd bit positions, each times 2^21.
  static void DecodeCellID(uint32_t cellId, int32_t& evenBits, int32_t& oddBits);

  // kBglOk or kBglBadGroup.
  int32_t LoadRecords(BglImage& file);
  // kBglOk when the record was made and appended to Items, else the record's result
  // (kBglBadRecord). size is in-out: a Namelist record's size becomes the group's DataSize.
  int32_t CreateRecord(BglImage& file, uint16_t id, int32_t& size);
};

}  // namespace tarnwick
