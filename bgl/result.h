#pragma once
// The result codes of the reader: a load's one result, and a record's own (kBglBadRecord), which
// never leaves record creation (the group loop reports it as kBglBadGroup). The values are fixed:
// bgldump shows them, and callers compare with them.

#include <cstdint>

namespace tarnwick {

inline constexpr int32_t kBglOk = 0;
// Header marker not 0x0201; also a file that cannot be opened or is shorter than 2 bytes.
inline constexpr int32_t kBglBadMarker = -1;
// The seek to the section table fails or lands elsewhere, or the section count is below 1.
inline constexpr int32_t kBglBadSectionTable = -2;
// The file is 720,896 bytes or longer.
inline constexpr int32_t kBglTooLarge = -99;
// The section table is not delivered whole.
inline constexpr int32_t kBglShortSectionTable = -3;
// A group header of a loaded section is not delivered whole.
inline constexpr int32_t kBglShortGroupTable = -4;
// A group's records do not add up to its data size, or a record failed.
inline constexpr int32_t kBglBadGroup = -5;
// A record's own creation failed.
inline constexpr int32_t kBglBadRecord = -6;

// Whether a load can end with result: every code above but a record's own.
constexpr bool IsLoadResult(int32_t result) {
  switch (result) {
    case kBglOk:
    case kBglBadMarker:
    case kBglBadSectionTable:
    case kBglTooLarge:
    case kBglShortSectionTable:
    case kBglShortGroupTable:
    case kBglBadGroup:
      return true;
    default:
      return false;
  }
}

// A short English text for a result code.
const char* BglResultText(int32_t result);

}  // namespace tarnwick
