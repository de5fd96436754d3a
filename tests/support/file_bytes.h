#pragma once
// The tests' one reader of a whole file.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarnwick::test_support {

// The bytes of the file, as they are on disk; empty when it cannot be read. Read in one piece: a
// byte-by-byte read takes seconds for a report of some 100 MB in a Debug build.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace tarnwick::test_support
