#include "bgl/placement.h"

#include <algorithm>
#include <cstring>

#include "bgl/allowance.h"
#include "bgl/format.h"
#include "bgl/section.h"

namespace tarnwick {

namespace {

// A record offset as an offset into the body behind the record's header.
constexpr int64_t InBody(int64_t recordOffset) {
  return recordOffset - kBglSceneryRecordHeaderSize;
}

// Where a group header holds its data's offset and size.
constexpr int64_t kGroupDataOffsetField = 8;
constexpr int64_t kGroupDataSizeField = 12;

GuidBytes LoadGuid(std::span<const uint8_t> bytes, int64_t offset) {
  GuidBytes guid{};
  for (size_t i = 0; i < guid.size(); ++i) {
    guid[i] = LoadU8(bytes, offset + static_cast<int64_t>(i));
  }
  return guid;
}

float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The walk over one file's Scenery sections, all of it bounded by the load's allowance.
class PlacementWalk {
 public:
  PlacementWalk(BglImage& file, std::pmr::vector<GuidBytes>& guids) : file_(file), guids_(guids) {}

  // False once the allowance is spent.
  bool Section(const TNewBGLSection& section) {
    // No table the file holds has more headers than its length allows.
    const int64_t count =
        std::min<int64_t>(section.GroupCount, file_.Length() / kBglGroupHeaderSize + 1);
    for (int64_t i = 0; i < count; ++i) {
      if (!file_.Spend(allowance::kHeaderVisit)) return false;
      file_.Seek(static_cast<int64_t>(section.GroupTableOffset) + i * kBglGroupHeaderSize,
                 SeekFrom::Begin);
      uint8_t header[kBglGroupHeaderSize];
      if (file_.Read(header, kBglGroupHeaderSize) != kBglGroupHeaderSize) return true;
      if (!Group(LoadU32(header, kGroupDataOffsetField), LoadI32(header, kGroupDataSizeField))) {
        return false;
      }
    }
    return true;
  }

 private:
  // The records of one group, as far as they lie whole within the group and the file.
  bool Group(uint32_t dataOffset, int32_t dataSize) {
    const int64_t end =
        std::min(static_cast<int64_t>(dataOffset) + dataSize, static_cast<int64_t>(file_.Length()));
    int64_t at = dataOffset;
    while (end - at >= kBglSceneryRecordHeaderSize) {
      if (!file_.Spend(allowance::kHeaderVisit)) return false;
      file_.Seek(at, SeekFrom::Begin);
      uint16_t id = 0;
      uint16_t size = 0;
      ReadField(file_, id);
      ReadField(file_, size);
      // A size that makes no progress, or that runs past the group or the file, leaves nothing
      // after it to trust.
      if (size < kBglSceneryRecordHeaderSize || size > end - at) return true;
      if (id == kBglPlacementRecordID && size >= kBglPlacementMinSize) {
        if (!file_.Spend(allowance::kPlacedGuid)) return false;
        file_.Seek(at + kBglPlacementObjectGuid, SeekFrom::Begin);
        GuidBytes& guid = guids_.emplace_back();
        file_.Read(guid.data(), static_cast<int64_t>(guid.size()));
      }
      at += size;
    }
    return true;
  }

  BglImage& file_;
  std::pmr::vector<GuidBytes>& guids_;
};

}  // namespace

float Placement::Degrees(uint16_t units) {
  // units * 45 / 8192: the product fits the float's 24 bits and the division is by a power of 2.
  return static_cast<float>(units) * 45.0f / 8192.0f;
}

std::optional<Placement> DecodePlacement(uint16_t id, int32_t size, std::span<const uint8_t> body) {
  if (id != kBglPlacementRecordID || size < kBglPlacementMinSize) return std::nullopt;
  body = body.first(std::min(body.size(), static_cast<size_t>(InBody(size))));
  if (static_cast<int64_t>(body.size()) < InBody(kBglPlacementMinSize)) return std::nullopt;
  Placement placement;
  placement.Longitude = LoadU32(body, InBody(kBglPlacementLongitude));
  placement.Latitude = LoadU32(body, InBody(kBglPlacementLatitude));
  placement.Altitude = LoadI32(body, InBody(kBglPlacementAltitude));
  placement.Flags = LoadU16(body, InBody(kBglPlacementFlags));
  placement.Pitch = LoadU16(body, InBody(kBglPlacementPitch));
  placement.Bank = LoadU16(body, InBody(kBglPlacementBank));
  placement.Heading = LoadU16(body, InBody(kBglPlacementHeading));
  placement.ImageComplexity = LoadU16(body, InBody(kBglPlacementImageComplexity));
  placement.InstanceGuid = LoadGuid(body, InBody(kBglPlacementInstanceGuid));
  placement.ObjectGuid = LoadGuid(body, InBody(kBglPlacementObjectGuid));
  if (static_cast<int64_t>(body.size()) >= InBody(kBglPlacementSize)) {
    placement.Scale = FloatOfBits(LoadU32(body, InBody(kBglPlacementScale)));
  }
  return placement;
}

void ListPlacedGuids(BglImage& file, const std::vector<std::unique_ptr<TNewBGLSection>>& sections,
                     std::pmr::vector<GuidBytes>& guids) {
  PlacementWalk walk(file, guids);
  for (const auto& section : sections) {
    if (section->Kind == TBGLSectionKind::Scenery && !walk.Section(*section)) return;
  }
}

}  // namespace tarnwick
