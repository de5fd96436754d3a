#include "platform/win_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tarnwick::platform {
namespace {

TEST(WindowsUpcase, MapsAsWindowsDoes) {
  struct Case {
    char16_t unit;
    char16_t upper;  // RtlUpcaseUnicodeChar's answer under Wine
  };
  const Case cases[] = {
      // ASCII letters only, not the bytes around them.
      {u'a', u'A'},
      {u'z', u'Z'},
      {u'A', u'A'},
      {u'`', u'`'},
      {u'{', u'{'},
      // Latin-1: é to É, ÷ stays, ÿ to Ÿ outside Latin-1.
      {0x00E9, 0x00C9},
      {0x00F7, 0x00F7},
      {0x00FF, 0x0178},
      // Runs of alternating pairs (ā Ā ă Ă ...): the upper-case units between stay.
      {0x0101, 0x0100},
      {0x0100, 0x0100},
      {0x0103, 0x0102},
      {0x0102, 0x0102},
      {0x0135, 0x0134},
      {0x0134, 0x0134},
      {0x0138, 0x0138},
      {0x0149, 0x0149},
      // Far deltas and other scripts.
      {0x0180, 0x0243},
      {0x01C6, 0x01C4},
      {0x03C9, 0x03A9},
      {0x044F, 0x042F},
      {0x0450, 0x0400},
      {0x2170, 0x2160},
      {0x24D0, 0x24B6},
      {0x2C65, 0x023A},
      {0x1D79, 0xA77D},
      {0xFF41, 0xFF21},
      {0x10D0, 0x1C90},
      {0xAB70, 0x13A0},
      {0xA7C1, 0xA7C0},
      // One unit for one unit: no ß to SS, no special or titlecase forms, no Turkish rule.
      {0x00DF, 0x00DF},
      {0x1E9E, 0x1E9E},
      {0x00B5, 0x00B5},
      {0x017F, 0x017F},
      {0x03C2, 0x03C2},
      {0x03B0, 0x03B0},
      {0x01C5, 0x01C5},
      {0x0131, 0x0131},
      {0x0130, 0x0130},
      {u'i', u'I'},
      // Surrogates and the ends of the range.
      {0xD83D, 0xD83D},
      {0xDE00, 0xDE00},
      {0xFFFF, 0xFFFF},
      {0x0000, 0x0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(WindowsUpcase(c.unit)), static_cast<int>(c.upper))
        << std::hex << static_cast<int>(c.unit);
  }
}

TEST(CompareUpcased, OrdersAsWindowsListsAFolder) {
  // Wine's FindFirstFileW order of these names, made as UTF-8 names on the Linux side.
  const std::vector<std::u16string> listing = {
      u"1",          u"10",         u"9",          u"a.b",        u"a.bgl",      u"aa",
      u"Ab",         u"a_b",        u"A_c",        u"b c",        u"b'c",        u"b-c",
      u"B.bgl",      u"bc",         u"x.BGL",      u"z.bgl",      u"Z_",         u"[x",
      u"_x.bgl",     u"~x",         u"\u00E4.bgl", u"\u00C5.bgl", u"\u00C9.dds", u"\u00E91.dds",
      u"\u00DF.bgl", u"\u00FF",     u"\u0178x",    u"\u01C61",    u"\u01C5",     u"\u03A9",
      u"\u03C91",    u"\u20AC.bgl", u"\U0001F600", u"\uFF5A",
  };
  std::vector<std::u16string> names = listing;
  std::shuffle(names.begin(), names.end(), std::mt19937(3));
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return CompareUpcased(a, b) < 0;
  });
  EXPECT_EQ(names, listing);
}

TEST(CompareUpcased, SameNameToWindowsOnlyWhenUpcasedAlike) {
  EXPECT_EQ(CompareUpcased(u"\u00E9.dds", u"\u00C9.DDS"), 0);  // é finds É.dds
  EXPECT_EQ(CompareUpcased(u"Texture\u00FF", u"TEXTURE\u0178"), 0);
  EXPECT_EQ(CompareUpcased(u"", u""), 0);
  EXPECT_LT(CompareUpcased(u"", u"a"), 0);
  EXPECT_LT(CompareUpcased(u"ab", u"ABC"), 0);
  EXPECT_GT(CompareUpcased(u"\u00DF", u"SS"), 0);          // no expansion
  EXPECT_GT(CompareUpcased(u"\u0131", u"I"), 0);           // dotless i stays
  EXPECT_GT(CompareUpcased(u"_", u"z"), 0);                // '_' after the upcased letters
  EXPECT_LT(CompareUpcased(u"\U0001F600", u"\uFF5A"), 0);  // code units, not code points
}

}  // namespace
}  // namespace tarnwick::platform
