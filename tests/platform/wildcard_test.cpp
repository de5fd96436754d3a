/*
 * Checks WildcardMatch against a table of patterns and names, then against a long name that would
 * make a naive matcher crawl.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace tarnwick::platform {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// The pattern @[.* guards the case folding: "@" and "[" differ from "`" and "{" by 0x20, just as
// capitals differ from small letters, so a fold that flips this bit without checking for a letter
// would match them.
TEST(WildcardMatch, Table) {
  const WildcardCase cases[] = {
      {"*.bgl", "scenery.bgl", true},
      {"*.bgl", "SCENERY.BGL", true},  // letter case is ignored
      {"*.bgl", "Mixed.BgL", true},
      {"*.bgl", ".bgl", true},  // "*" may be empty
      {"*.bgl", "scenery.bglx", false},
      {"*.bgl", "scenery.bg", false},
      {"*.bgl", "scenery_bgl", false},  // the dot is literal
      {"*.bgl", "a.bgl.bak", false},
      {"*.bgl", "a.bak.bgl", true},
      {"*.*", "noextension", true},  // as on Windows: every name
      {"*.*", "a.b.c", true},
      {"*.*", ".hidden", true},
      {"name.*", "name", true},  // a trailing ".*" also matches no extension
      {"name.*", "name.txt", true},
      {"name.*", "names", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"a?c", "ABC", true},
      {"a?c", "ac", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXcYYb", false},
      {"**x", "yyx", true},
      {"*x*", "aXa", true},
      {"exact.txt", "EXACT.TXT", true},
      {"abcdefghijklmnopqrstuvwxyz.*", "ABCDEFGHIJKLMNOPQRSTUVWXYZ.BGL", true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.*", "abcdefghijklmnopqrstuvwxyz.bgl", true},
      {"@[.*", "`{.bgl", false},
      {"exact.txt", "exact.txt2", false},
      {"", "", true},
      {"", "a", false},
      {"\xC9*", "\xE9t\xE9", false},  // only ASCII letters fold
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
  }
}

// The name has no "b", so the first pattern must fail. A matcher that retries every star would go
// through the ways to place seven "a" among 5000 before giving up; no time is measured, the test
// would simply not finish.
TEST(WildcardMatch, LongNameWithManyStarsStaysFast) {
  const std::string name(5000, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(WildcardMatch("*a*a*a*a*a*a*a*", name));
}

}  // namespace
}  // namespace tarnwick::platform
