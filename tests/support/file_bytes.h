#pragma once
// The tests' one reader of a whole file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tarnwick::test_support {

// The bytes of the file, as they are on disk; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tarnwick::test_support
