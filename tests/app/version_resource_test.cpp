// The version resource of each Windows program, read back as Windows reads it for a file's
// properties: the fixed version numbers and the strings, all from the project's version.

#include <gtest/gtest.h>

#ifdef _WIN32

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/version.h"
#include "tests/app/program_runner.h"

namespace tarnwick {
namespace {

// The version resource of a program file; empty when it has none.
std::vector<char> VersionResource(const std::string& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoA(file.c_str(), 0, size, data.data())) return {};
  return data;
}

// A string of the U.S. English, Windows-1252 table; "(none)" when it is absent.
std::string VersionString(std::vector<char>& resource, const std::string& name) {
  char* text = nullptr;
  UINT length = 0;
  const std::string path = "\\StringFileInfo\\040904E4\\" + name;
  if (!VerQueryValueA(resource.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
      text == nullptr) {
    return "(none)";
  }
  return std::string(text);  // whether the length counts the NUL differs between hosts
}

// "1.0" as the four 16-bit numbers of the fixed part: 1, 0, 0, 0.
std::vector<uint16_t> VersionNumbers(const std::string& text) {
  std::vector<uint16_t> numbers;
  size_t at = 0;
  while (at <= text.size() && numbers.size() < 4) {
    numbers.push_back(static_cast<uint16_t>(std::stoul(text.substr(at))));
    const size_t dot = text.find('.', at);
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  numbers.resize(4, 0);
  return numbers;
}

TEST(VersionResourceTest, EachProgramCarriesTheProjectVersion) {
  struct Case {
    const char* Program;
    const char* Description;
  };
  const Case cases[] = {
      {"tarnwick", "Tarnwick library object and texture check"},
      {"bgldump", "Tarnwick BGL record dump"},
  };
  const std::vector<uint16_t> expected = VersionNumbers(TARNWICK_VERSION);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program);
    const std::string file = app_test::ProgramPath(app_test::BinDir(), c.Program).string();
    std::vector<char> resource = VersionResource(file);
    ASSERT_FALSE(resource.empty()) << file << " has no version resource";

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(resource.data(), "\\", reinterpret_cast<void**>(&fixed), &size));
    ASSERT_GE(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::vector<uint16_t> fileVersion = {
        HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    const std::vector<uint16_t> productVersion = {
        HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
        HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
    EXPECT_EQ(fileVersion, expected);
    EXPECT_EQ(productVersion, expected);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(VersionString(resource, "ProductName"), "Tarnwick");
    EXPECT_EQ(VersionString(resource, "FileDescription"), c.Description);
    EXPECT_EQ(VersionString(resource, "FileVersion"), TARNWICK_VERSION);
    EXPECT_EQ(VersionString(resource, "ProductVersion"), TARNWICK_VERSION);
    EXPECT_EQ(VersionString(resource, "OriginalFilename"), std::string(c.Program) + ".exe");
  }
}

}  // namespace
}  // namespace tarnwick

#endif  // _WIN32
