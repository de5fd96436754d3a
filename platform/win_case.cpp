/*
 * Upcases single UTF-16 units through a sorted table of ranges, and compares names by the upcased
 * units. ASCII is answered without the table; the search for the rest relies on ranges that ascend
 * without overlap, which is checked at compile time.
 */
#include "platform/win_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tarnwick::platform {

namespace {

// Every stride-th unit from first to last upcases to unit + delta; the units between them, and
// every unit outside the ranges, stay as they are.
struct CaseRange {
  char16_t first;
  char16_t last;
  uint8_t stride;
  int32_t delta;
};

constexpr CaseRange kCaseRanges[] = {
#include "platform/win_case_table.inc"
};

constexpr bool RangesAscend() {
  for (size_t i = 1; i < std::size(kCaseRanges); ++i) {
    if (kCaseRanges[i].first <= kCaseRanges[i - 1].last) return false;
  }
  return true;
}
static_assert(RangesAscend(), "the lookup searches the ranges by their last unit");

}  // namespace

char16_t WindowsUpcase(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
  // Finds the first range that ends at or after the unit. With first 0x0101, stride 2 and delta
  // -1, 0x0103 would become 0x0102, while 0x0104 falls between the steps and stays.
  const CaseRange* range =
      std::lower_bound(std::begin(kCaseRanges), std::end(kCaseRanges), unit,
                       [](const CaseRange& r, char16_t u) { return r.last < u; });
  if (range == std::end(kCaseRanges) || unit < range->first) return unit;
  if ((unit - range->first) % range->stride != 0) return unit;
  return static_cast<char16_t>(unit + range->delta);
}

int CompareUpcased(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    const char16_t x = WindowsUpcase(a[i]);
    const char16_t y = WindowsUpcase(b[i]);
    // Upcasing decides the order too: "a" comes before "_", because 0x41 is below 0x5F although
    // 0x61 is above it.
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace tarnwick::platform
