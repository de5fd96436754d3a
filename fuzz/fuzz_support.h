#pragma once
// What both fuzz targets share.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace tarnwick::fuzz {

// The fixed part of a load's allowance in the targets: 1 MiB instead of a file's 256 MiB. The
// bound works the same at any size, and the fuzzer meets it at a fraction of the cost; with a
// file's floor one input could rightly make 256 MiB of objects, which under the sanitizers
// exceeds the memory limit of a campaign.
inline constexpr int64_t kAllowanceFloor = int64_t{1} << 20;

// A path of this process's own below /dev/shm where there is one (so that no input touches a
// disk), the system's temporary folder otherwise: prefix, eight random hexadecimal digits, then
// suffix. The name has one length in every process, so that no length of a path tells two runs
// apart.
inline std::filesystem::path RamPath(const std::string& prefix, const std::string& suffix = {}) {
  namespace fs = std::filesystem;
  const fs::path under =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::random_device random;
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x",
                static_cast<unsigned>(random() ^ static_cast<unsigned>(ticks)));
  return under / (prefix + digits + suffix);
}

}  // namespace tarnwick::fuzz
