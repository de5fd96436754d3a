#pragma once
// A scratch folder below the temporary folder for the platform tests, removed with its contents
// afterwards. Paths use the host's separator; Folder() ends in one.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/dir.h"

namespace tarnwick::platform_test {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("tarnwick-plat-" + std::to_string(random()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Folder() const { return path_.string() + platform::kPathSeparator; }
  std::string Path(const std::string& relative) const { return Folder() + relative; }

  // relative may name subfolders (with the host separator); they are made as needed.
  std::string File(const std::string& relative, const std::string& bytes = "x") const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Subfolder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    return Path(relative);
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace tarnwick::platform_test
