#pragma once
// What a load draws from its file's allowance (BglImage::Spend), in units of about a byte of
// memory. A damaged file can point many sections, groups or entries at the same bytes, and each
// pointer would make its objects anew: every object a load makes is charged about what it takes
// in memory, and every chunk the model walk visits a little time, so that the allowance bounds
// the memory and time of any load. A file's allowance is kUnitsPerByte for each of its first
// kCountedBytes bytes plus a floor of 256 MiB, so no file whose whole result fits in 256 MiB ever
// meets the bound. The bytes past kCountedBytes add nothing: a large library file is mostly
// geometry, which the reader never reads, so its allowance stays bounded (under 279 MiB) whatever
// its length.
//
// Beyond its own allowance, a load may draw the units it spends from a budget shared with the
// loads of other threads (LoadBudget), so that many loads at once cannot take many times the
// memory of one.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tarnwick {

namespace allowance {

inline constexpr int64_t kUnitsPerByte = 32;
inline constexpr int64_t kCountedBytes = 0xB0000;
inline constexpr int64_t kFloor = int64_t{256} << 20;

// The allowance of a file of length bytes with that floor.
constexpr int64_t OfFile(int64_t length, int64_t floor) {
  return kUnitsPerByte * std::clamp<int64_t>(length, 0, kCountedBytes) + floor;
}

// A section object, its table entry and their places in the file's lists.
inline constexpr int64_t kSection = 128;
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
// Each byte of a glTF model's XML or JSON that is read and parsed, besides what it keeps: the
// buffer that holds it, and the time.
inline constexpr int64_t kParsedByte = 1;

// The heap block of a kept text of n bytes; a short one is held inside its string object.
constexpr int64_t TextBlock(size_t n) {
  return n < 16 ? 0 : static_cast<int64_t>(n) + 17;
}

}  // namespace allowance

// The least a load draws from a shared budget at a time.
inline constexpr int64_t kBudgetGrant = int64_t{1} << 20;

// Where the units a load spends are drawn from beyond the load's own allowance: a budget that
// the loads of several threads share. Draw is called on the loading thread before the load
// spends units it has not drawn yet, in grants of at least kBudgetGrant units; it may block
// until the units are there. It never fails: a load's own allowance alone decides whether the
// load fails, so the results are the same whoever shares the budget.
class LoadBudget {
 public:
  virtual ~LoadBudget() = default;
  virtual void Draw(int64_t units) = 0;
};

}  // namespace tarnwick
