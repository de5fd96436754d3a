#pragma once
// Placed library objects: the Scenery records that put a library object, named by its GUID, at a
// position, and the walk that lists a file's placed GUIDs without making a record of them.

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

#include "bgl/image.h"

namespace tarnwick {

class TNewBGLSection;

// 16 bytes in the memory layout of a Windows GUID.
using GuidBytes = std::array<uint8_t, 16>;

struct Placement {
  uint32_t Longitude = 0;  // packed as an airport's
  uint32_t Latitude = 0;   // packed as an airport's
  int32_t Altitude = 0;    // millimetres
  uint16_t Flags = 0;
  uint16_t Pitch = 0;  // the three angles in units of 360/65536 degrees
  uint16_t Bank = 0;
  uint16_t Heading = 0;
  uint16_t ImageComplexity = 0;
  GuidBytes InstanceGuid{};
  GuidBytes ObjectGuid{};
  // None in a record of 60 to 63 bytes, which ends before the scale is whole.
  std::optional<float> Scale;

  // An angle field in degrees, 0 up to below 360; exact in single precision.
  static float Degrees(uint16_t units);
};

// The placement a Scenery record holds: id and size from its header, body the bytes behind the
// header that the file holds (up to size - 4). None for another ID, a size below 60, or a body
// that ends before the object's GUID; the scale only when size and body both reach past it.
std::optional<Placement> DecodePlacement(uint16_t id, int32_t size, std::span<const uint8_t> body);

// Appends the object GUID of every placement in the Scenery sections among sections, in file
// order, reading their group tables and record headers from file whether their records were
// loaded or not. Damage ends the walk of what it spoils and nothing else: a group table cut short
// ends its section, and a record header the group or the file does not hold whole, a size below
// 4, or a record that runs past its group or the file ends its group. Each header read and each
// GUID kept is drawn from the load's allowance; once it is spent the walk stops.
void ListPlacedGuids(BglImage& file, const std::vector<std::unique_ptr<TNewBGLSection>>& sections,
                     std::pmr::vector<GuidBytes>& guids);

}  // namespace tarnwick
