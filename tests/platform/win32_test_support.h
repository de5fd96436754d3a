#pragma once
// Scratch folders and registry keys for the Win32 backend tests, removed again afterwards.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tarnwick::win32_test {

// A unique folder below the temporary folder; its path ends in a backslash.
class ScratchFolder {
 public:
  ScratchFolder() {
    const std::string stem = "tarnwick-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + "-";
    // create_directory reports false for a folder that is there already: take the next name.
    for (int attempt = 0;; ++attempt) {
      path_ = std::filesystem::temp_directory_path() / (stem + std::to_string(attempt));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~ScratchFolder() {
    // Hidden, system and read-only bits would stop the removal.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Folder() const { return path_.string() + "\\"; }
  std::string Path(const std::string& name) const { return Folder() + name; }

  std::string File(const std::string& name, const std::string& bytes = "x",
                   DWORD attributes = 0) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    if (attributes != 0) SetFileAttributesA(path.c_str(), attributes);
    return path;
  }
  std::string Subfolder(const std::string& name, DWORD attributes = 0) const {
    const std::string path = Path(name);
    std::filesystem::create_directories(path);
    if (attributes != 0) SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY);
    return path;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tarnwick::win32_test

#endif  // _WIN32
