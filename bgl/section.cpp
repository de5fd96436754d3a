#include "bgl/section.h"

#include <algorithm>

#include "bgl/format.h"
#include "bgl/result.h"

namespace tarnwick {

TBGLSectionKind SectionKindOfType(uint32_t typeCode) {
  switch (typeCode) {
    case kBglTypeAirport:
      return TBGLSectionKind::Airport;
    case kBglTypeVOR:
      return TBGLSectionKind::VOR;
    case kBglTypeNDB:
      return TBGLSectionKind::NDB;
    case kBglTypeMarkers:
      return TBGLSectionKind::Markers;
    case kBglTypeBoundary:
      return TBGLSectionKind::Boundary;
    case kBglTypeWaypoint:
      return TBGLSectionKind::Waypoint;
    case kBglTypeGeopol:
      return TBGLSectionKind::Geopol;
    case kBglTypeScenery:
      return TBGLSectionKind::Scenery;
    case kBglTypeNamelist:
      return TBGLSectionKind::Namelist;
    case kBglTypeModel:
      return TBGLSectionKind::Model;
    case kBglTypeAddApt:
      return TBGLSectionKind::AddApt;
    case kBglTypeExclusion:
      return TBGLSectionKind::Exclusion;
    default:
      return TBGLSectionKind::Airport;
  }
}

bool IsMappedSectionType(uint32_t typeCode) {
  return typeCode == kBglTypeAirport || SectionKindOfType(typeCode) != TBGLSectionKind::Airport;
}

TNewBGLSection::TNewBGLSection(BglImage& file, int64_t& delivered) {
  uint32_t unused = 0;
  delivered += ReadField(file, TypeCode);
  delivered += ReadField(file, unused);
  delivered += ReadField(file, GroupCount);
  delivered += ReadField(file, GroupTableOffset);
  delivered += ReadField(file, GroupTableSize);
  Kind = SectionKindOfType(TypeCode);
}

int32_t TNewBGLSection::LoadGroups(BglImage& file, platform::Notifier& notifier) {
  file.Seek(GroupTableOffset, SeekFrom::Begin);
  // A count of 0 or less reads no headers. A count beyond what the file could hold is cut to
  // that: headers past the end of the file read as zeros and are still made, but only so many.
  const int64_t count = std::min<int64_t>(GroupCount, file.Length() / kBglGroupHeaderSize + 1);
  int64_t delivered = 0;
  for (int64_t i = 0; i < count; ++i) {
    // Many sections can share one group table; past the load's allowance the table counts as
    // not adding up.
    if (!file.Spend(allowance::kGroup)) return kBglShortGroupTable;
    auto group = std::make_unique<TBGLGroup>(Kind, file, delivered, notifier);
    if (delivered % kBglGroupHeaderSize != 0) break;  // cut short: the group is dropped
    Groups.push_back(std::move(group));
  }
  if (delivered % kBglGroupHeaderSize != 0) return kBglShortGroupTable;
  for (const auto& group : Groups) {
    const int32_t result = group->LoadRecords(file);
    if (result != kBglOk) return result;
  }
  return kBglOk;
}

}  // namespace tarnwick
