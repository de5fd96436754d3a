#include "platform/name_case.h"

#include <gtest/gtest.h>

namespace tarnwick::platform {
namespace {

TEST(SameNameIgnoringCase, FoldsAsciiAndTheWindows1252Letters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"FSX", "fsx", true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
      {"@[", "`{", false},  // the bytes on either side of the letters
      {"Program Files", "PROGRAM FILES", true},
      {"\xC3\x84rger", "\xC3\xA4RGER", true},  // Ä ä
      {"\xC3\x89lite", "\xC3\xA9lite", true},  // É é
      {"\xC3\x9E", "\xC3\xBE", true},          // Þ þ
      {"\xC5\xA0koda", "\xC5\xA1koda", true},  // Š š
      {"\xC5\x92uvre", "\xC5\x93uvre", true},  // Œ œ
      {"\xC5\xBD", "\xC5\xBE", true},          // Ž ž
      {"\xC5\xB8", "\xC3\xBF", true},          // Ÿ ÿ
      {"\xC3\x97", "\xC3\xB7", false},         // × ÷ are no letters
      {"stra\xC3\x9F"
       "e",
       "STRASSE", false},                              // ß has no one-letter upper case
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},  // outside the BMP: surrogate pairs
      {"FSX", "FSX ", false},
      {"a", "", false},
      {"", "", true},
      {"\xC4", "\xE4", false},  // not UTF-8: byte for byte only
      {"x\xC4", "x\xC4", true},
      {"\xC0\xAF", "/", false},  // an overlong form is no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameNameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace tarnwick::platform
