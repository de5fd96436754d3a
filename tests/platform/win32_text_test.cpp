/*
 * Checks the text comparer and the decimal separator on the running Windows system. Comparison
 * results are reduced to their sign and matched with a table or with the byte order of the sort
 * keys. Lists may use either form, so a pair ordered differently by the two would break searching.
 */
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "platform/locale.h"
#include "platform/text.h"

namespace tarnwick::platform {
namespace {

// Reduces a result to -1, 0 or 1, because the size of a comparison result carries no meaning: 5
// gives 1 - 0 = 1.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(Win32TextComparerTest, ComparesWithoutCaseAndKeysAgree) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"texture.bmp", "TEXTURE.BMP", 0},
      {"Grass_LM.dds", "grass_lm.DDS", 0},
      {"apple", "Banana", -1},  // bytes would put "B" first
      {"banana", "Apple", 1},
      {"", "a", -1},
      {"", "", 0},
      {"a", "ab", -1},
      {"\xE9t\xE9", "\xC9T\xC9", 0},  // Windows-1252 letters with accents
      {"e", "\xE9", -1},              // the accent still counts
      {"tile1", "tile2", -1},
  };
  TextComparer comparer;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(Sign(comparer.Compare(c.a, c.b)), c.order);
    // Swapping the arguments must flip the sign, and equal texts stay at 0.
    EXPECT_EQ(Sign(comparer.Compare(c.b, c.a)), -c.order);
    EXPECT_EQ(Sign(comparer.SortKey(c.a).compare(comparer.SortKey(c.b))), c.order);
  }
}

// Sorted lists search by key and by comparison alike, so the two must never disagree.
TEST(Win32TextComparerTest, KeyOrderMatchesComparisonForEveryPair) {
  const std::string texts[] = {
      "coop",  "co-op",  "co'op",  "Co_op",  "co op", "coop1", "coop10", "coop2", "COOP",
      "a.bmp", "a_.bmp", "a-.bmp", "ab.bmp", "\x80",  "\xB0",  "\xE6",   "ae",    "\xDF",
      "ss",    "\x9Fy",  "z",      "Z",      "~",     "!",     "0",      "9",     "\x01",
  };
  // The full double loop compares 27 by 27 texts, so both directions and each text with itself are
  // covered.
  TextComparer comparer;
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      EXPECT_EQ(Sign(comparer.Compare(a, b)),
                Sign(comparer.SortKey(a).compare(comparer.SortKey(b))))
          << '"' << a << "\" / \"" << b << '"';
    }
  }
}

TEST(Win32TextComparerTest, ComparesOnlyTheGivenBytes) {
  TextComparer comparer;
  // The view has no NUL after "ABC", so reading on into "def" would change both the result and the
  // key.
  const std::string_view longer = "ABCdef";
  EXPECT_EQ(comparer.Compare(longer.substr(0, 3), "abc"), 0);
  EXPECT_EQ(comparer.SortKey(longer.substr(0, 3)), comparer.SortKey("abc"));
}

TEST(Win32LocaleTest, DecimalSeparatorIsOneVisibleByte) {
  const char separator = ReadDecimalSeparator();
  // Without the cast, a byte above 0x7F could be negative and fail. The bound rules out NUL,
  // control characters and the space.
  EXPECT_GT(static_cast<unsigned char>(separator), ' ');
}

}  // namespace
}  // namespace tarnwick::platform

#endif  // _WIN32
