#pragma once
// A section-table entry and its groups.

#include <cstdint>
#include <memory>
#include <vector>

#include "bgl/group.h"
#include "bgl/image.h"
#include "bgl/kinds.h"

namespace tarnwick {

// The kind of a section's type code; every unmapped code is Airport.
TBGLSectionKind SectionKindOfType(uint32_t typeCode);

class TNewBGLSection {
 public:
  // Reads one 20-byte entry at the current position, adding each read's count to delivered.
  TNewBGLSection(BglImage& file, int64_t& delivered);

  TBGLSectionKind Kind = TBGLSectionKind::Airport;
  uint32_t TypeCode = 0;  // as the table gives it; Kind is its kind
  int32_t GroupCount = 0;
  std::vector<std::unique_ptr<TBGLGroup>> Groups;
  uint32_t GroupTableOffset = 0;
  int32_t GroupTableSize = 0;

  // 0, -4 or -5.
  int32_t LoadGroups(BglImage& file, platform::Notifier& notifier);
};

}  // namespace tarnwick
