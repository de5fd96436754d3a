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
// Whether the type code has a kind of its own.
bool IsMappedSectionType(uint32_t typeCode);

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

  // kBglOk, kBglShortGroupTable or kBglBadGroup.
  int32_t LoadGroups(BglImage& file, platform::Notifier& notifier);
};

// One entry of the section table as read, and what the load made of it.
struct TBGLTableEntry {
  uint32_t TypeCode = 0;
  int32_t GroupCount = 0;
  uint32_t GroupTableOffset = 0;
  int32_t GroupTableSize = 0;
  // The section kept from this entry; null when the load passed the entry over (a kind-0 section
  // after the first, or an unmapped type code standing apart).
  const TNewBGLSection* Kept = nullptr;
};

}  // namespace tarnwick
