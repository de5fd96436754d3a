#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/names.h"

namespace tarnwick::platform {
namespace {

TEST(Utf8, ToAndFromWindows1252) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  };
  const Case both[] = {
      {"plain", "plain"},
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"\x80", "\xE2\x82\xAC"},          // euro sign
      {"\x81", "\xC2\x81"},              // an undefined byte is the C1 code point of its value
      {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},  // Ÿ ÿ
      {std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const Case& c : both) {
    EXPECT_EQ(Utf8FromCp1252(c.cp1252), c.utf8);
    EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.cp1252);
  }
  // What the code page lacks, and bytes that are not UTF-8, become "?".
  EXPECT_EQ(Cp1252FromUtf8("\xCE\xA9 \xF0\x9F\x98\x80 \xC3 \xE9t\xE9"), "? ? ? ?t?");
}

TEST(Utf8, ToAndFromUtf16) {
  EXPECT_EQ(Utf16FromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            std::u16string(u"a\u00E9\u20AC\U0001F600"));
  for (const char* invalid : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"}) {
    EXPECT_FALSE(Utf16FromUtf8(invalid)) << invalid;
  }
  EXPECT_EQ(Utf16FromUtf8Replacing("a\xC3z\xF0\x9F\x98\x80"),
            std::u16string(u"a\uFFFDz\U0001F600"));
  EXPECT_EQ(Utf8FromUtf16(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, u'\xD83D') + u"x"), "\xEF\xBF\xBDx");  // lone half
}

#ifndef _WIN32
// Names from BGL files reach the file system in UTF-8, without the trailing dots and spaces that
// Windows drops; paths reach the reports in Windows-1252.
TEST(HostNames, PosixNamesAreUtf8AndReportPathsWindows1252) {
  EXPECT_EQ(HostFileName("\xE9t\xE9.dds"), "\xC3\xA9t\xC3\xA9.dds");
  EXPECT_EQ(HostFileName("t.dds."), "t.dds");
  EXPECT_EQ(HostFileName("t.dds . ."), "t.dds");
  EXPECT_EQ(HostFileName(". t.dds"), ". t.dds");
  EXPECT_EQ(HostFileName("..."), "");
  EXPECT_EQ(ReportPath("/sim/Caf\xC3\xA9/\xCE\xA9/a.bgl"), "/sim/Caf\xE9/?/a.bgl");
}
#endif

}  // namespace
}  // namespace tarnwick::platform
