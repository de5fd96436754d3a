#pragma once
// What a load draws from its file's allowance (BglImage::Spend), in units of about a byte of
// memory. A damaged file can point many sections, groups or entries at the same bytes, and each
// pointer would make its objects anew: every object a load makes is charged about what it takes
// in memory, and every chunk the model walk visits a little time, so that the allowance bounds
// the memory and time of any load. A file's allowance is kUnitsPerByte for each of its bytes plus
// a floor of 256 MiB, so no file whose whole result fits in 256 MiB ever meets the bound.

#include <cstddef>
#include <cstdint>

namespace tarnwick::allowance {

inline constexpr int64_t kUnitsPerByte = 32;
inline constexpr int64_t kFloor = int64_t{256} << 20;

// A group object and its place in its section's list.
inline constexpr int64_t kGroup = 96;
// A record object, its place in its parent's list and the heap block of its fixed part; the fixed
// part's bytes are charged besides.
inline constexpr int64_t kRecord = 128;
// A chunk header that the model walk reads: time, not memory.
inline constexpr int64_t kChunkVisit = 8;
// A string object in a list (a texture name, a name of a name list).
inline constexpr int64_t kStringObject = 32;
// A group or record header that the placement walk reads: time, not memory.
inline constexpr int64_t kHeaderVisit = 8;
// An entry of the list of placed GUIDs: its 16 bytes, and the blocks that the list leaves behind
// in the file's arena as it grows.
inline constexpr int64_t kPlacedGuid = 48;

// The heap block of a kept text of n bytes; a short one is held inside its string object.
constexpr int64_t TextBlock(size_t n) {
  return n < 16 ? 0 : static_cast<int64_t>(n) + 17;
}

}  // namespace tarnwick::allowance
