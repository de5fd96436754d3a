#include "platform/name_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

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

// A folder's entries by their upper-cased UTF-16 units; names that are one name to Windows, which
// only POSIX can hold side by side, by their bytes. From every order a folder can list them in,
// whatever the host's file system does: each entry keeps its attributes.
TEST(SortAsDelivered, NamesTheSameToWindowsComeInTheOrderOfTheirBytes) {
  const std::vector<std::vector<std::string>> orders = {
      {"A.bgl", "a.bgl"},
      {"AB.bgl", "Ab.bgl", "aB.bgl", "ab.bgl"},
      {"A.bgl", "a.BGL", "a.bgl", "B.bgl", "b.bgl", "\xC3\x84.bgl", "\xC3\xA4.bgl"},  // Ä ä
  };
  for (const std::vector<std::string>& expected : orders) {
    std::vector<size_t> listed(expected.size());
    std::iota(listed.begin(), listed.end(), size_t{0});
    do {
      std::vector<DirEntry> entries;
      for (const size_t at : listed) {
        entries.push_back({expected[at], static_cast<uint32_t>(at)});
      }
      SortAsDelivered(entries);
      std::vector<std::string> names;
      for (size_t i = 0; i < entries.size(); ++i) {
        names.push_back(entries[i].Name);
        EXPECT_EQ(entries[i].Attributes, i) << entries[i].Name;
      }
      ASSERT_EQ(names, expected) << "listed as " << ::testing::PrintToString(listed);
    } while (std::next_permutation(listed.begin(), listed.end()));
  }
}

}  // namespace
}  // namespace tarnwick::platform
