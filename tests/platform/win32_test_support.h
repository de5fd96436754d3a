#pragma once
// Scratch folders and registry keys for the Win32 backend tests, removed again afterwards.
#ifdef _WIN32

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace tarnwick::win32_test {

// A scratch folder whose files and folders may carry the hidden, system and read-only bits; its
// path ends in a backslash.
class ScratchFolder : public test_support::TempFolder {
 public:
  ScratchFolder() : TempFolder("tarnwick-win32-") {}
  ~ScratchFolder() {
    // Read-only bits would stop the removal.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root(), ignored)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name, const std::string& bytes = "x",
                   DWORD attributes = 0) const {
    const std::string path = TempFolder::File(name, bytes);
    if (attributes != 0) SetFileAttributesA(path.c_str(), attributes);
    return path;
  }
  std::string Subfolder(const std::string& name, DWORD attributes = 0) const {
    const std::string path = TempFolder::Subfolder(name);
    if (attributes != 0) SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY);
    return path;
  }
};

}  // namespace tarnwick::win32_test

#endif  // _WIN32
