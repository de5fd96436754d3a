#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include "tests/support/env_guard.h"
#endif

namespace tarnwick::platform {
namespace {

int Sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(TextComparer, IgnoresLetterCase) {
  const TextComparer comparer;
  EXPECT_EQ(comparer.Compare("Road.BMP", "road.bmp"), 0);
  EXPECT_EQ(comparer.Compare("ABC", "abc"), 0);
  EXPECT_EQ(comparer.Compare("", ""), 0);
  EXPECT_EQ(comparer.Compare("\xC9t\xE9", "\xE9T\xC9"), 0);  // accented letters too
  EXPECT_EQ(comparer.SortKey("Road.BMP"), comparer.SortKey("road.bmp"));
}

TEST(TextComparer, OrdersTexts) {
  const TextComparer comparer;
  struct Case {
    const char* a;
    const char* b;
  };
  const Case ascending[] = {
      {"a", "b"},    {"A", "b"},    {"a", "B"},        {"abc", "abd"},
      {"ab", "abc"}, {"", "a"},     {"road", "roads"}, {"e", "\xE9"},  // é after e
      {"\xE9", "f"}, {"E", "\xE9"}, {"1", "2"},        {"tex1.bmp", "tex2.bmp"},
  };
  for (const Case& c : ascending) {
    EXPECT_LT(comparer.Compare(c.a, c.b), 0) << c.a << " < " << c.b;
    EXPECT_GT(comparer.Compare(c.b, c.a), 0) << c.b << " > " << c.a;
  }
  EXPECT_NE(comparer.Compare("\xE9", "E"), 0);  // an accent is not a letter case
}

TEST(TextComparer, SortKeysAgreeWithCompare) {
  const TextComparer comparer;
  const std::vector<std::string> texts = {
      "",         "a",          "A",          "b",          "ab",   "AB",   "abc",   "road.bmp",
      "Road.BMP", "road_1.bmp", "road-1.bmp", "road 1.bmp", "\xE9", "\xC9", "e",     "f",
      "\xE4",     "z",          "\x80 euro",  "tex10",      "tex9", "TEX9", "x.y.z", "{GUID}",
  };
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      const int byCompare = Sign(comparer.Compare(a, b));
      const int byKey = Sign(comparer.SortKey(a).compare(comparer.SortKey(b)));
      EXPECT_EQ(byKey, byCompare) << "\"" << a << "\" vs \"" << b << "\"";
    }
  }
}

// The names on which a general collator and Windows disagree: both hosts give Windows' answer.
TEST(TextComparer, GivesWindowsAnswerOnTheNamesOfRealScenery) {
  const TextComparer comparer;
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"BRA_ABRI.BMP", "BRA_ABRI_LM.BMP", -1},  // "." before "_"
      {"MONOLITO.BMP", "MONOLITO_0.BMP", -1},
      {"ab", "a-b", -1},  // hyphen and apostrophe weigh only at the end
      {"coop", "co'op", -1},
      {"co'op", "co-op", -1},
      {"stra\xDF"
       "e",
       "strasse", 0},         // ß ss
      {"\xE6on", "aeon", 0},  // æ ae
      {"\x9C"
       "uf",
       "oeuf", 0},              // œ oe
      {"\xFEorn", "thorn", 0},  // þ th
      {"a\x01"
       "b",
       "ab", 1},  // control bytes are not ignored
      {"a\tb", "a b", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(comparer.Compare(c.a, c.b)), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(comparer.Compare(c.b, c.a)), -c.order) << c.b << " / " << c.a;
  }
}

#ifndef _WIN32
// Windows' default sort whatever the locale of the environment: a user whose Windows locale sorts
// otherwise (Swedish ä after z) gets the default order on POSIX.
TEST(TextComparer, IgnoresTheLocaleOfTheEnvironment) {
  for (const char* locale : {"sv_SE.UTF-8", "C", "de_DE.UTF-8"}) {
    test_support::EnvGuard all("LC_ALL", locale);
    const TextComparer comparer;
    EXPECT_LT(comparer.Compare("\xE4", "z"), 0) << locale;
    EXPECT_EQ(comparer.Compare("\xC4", "\xE4"), 0) << locale;
  }
}
#endif

}  // namespace
}  // namespace tarnwick::platform
