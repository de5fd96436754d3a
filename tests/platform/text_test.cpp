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

#ifndef _WIN32
TEST(TextComparer, TakesTheLocaleFromTheEnvironment) {
  {
    test_support::EnvGuard all("LC_ALL", "sv_SE.UTF-8");
    const TextComparer swedish;
    EXPECT_GT(swedish.Compare("\xE4", "z"), 0);  // ä follows z in Swedish
  }
  {
    test_support::EnvGuard all("LC_ALL", nullptr);
    test_support::EnvGuard collate("LC_COLLATE", nullptr);
    test_support::EnvGuard lang("LANG", "C");
    const TextComparer root;
    EXPECT_LT(root.Compare("\xE4", "z"), 0);
    EXPECT_EQ(root.Compare("\xC4", "\xE4"), 0);
  }
  {
    test_support::EnvGuard all("LC_ALL", nullptr);
    test_support::EnvGuard collate("LC_COLLATE", "sv_SE");
    test_support::EnvGuard lang("LANG", "C");
    const TextComparer swedish;
    EXPECT_GT(swedish.Compare("\xE4", "z"), 0);
  }
}
#endif

}  // namespace
}  // namespace tarnwick::platform
