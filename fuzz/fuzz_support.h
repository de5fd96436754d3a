#pragma once
// What both fuzz targets share.

#include <cstdint>

namespace tarnwick::fuzz {

// The fixed part of a load's allowance in the targets: 1 MiB instead of a file's 256 MiB. The
// bound works the same at any size, and the fuzzer meets it at a fraction of the cost; with a
// file's floor one input could rightly make 256 MiB of objects, which under the sanitizers
// exceeds the memory limit of a campaign.
inline constexpr int64_t kAllowanceFloor = int64_t{1} << 20;

}  // namespace tarnwick::fuzz
