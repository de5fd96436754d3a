#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::platform {
namespace {

const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLower = "abcdefghijklmnopqrstuvwxyz";
// The bytes on either side of both ranges, and letters outside ASCII (Windows-1252 É é).
const std::string kNoLetters = "@[`{09_\xC9\xE9";

TEST(AsciiCase, EveryLetterAndNothingElse) {
  EXPECT_EQ(AsciiLower(kUpper), kLower);
  EXPECT_EQ(AsciiUpper(kLower), kUpper);
  EXPECT_EQ(AsciiLower(kLower), kLower);
  EXPECT_EQ(AsciiUpper(kUpper), kUpper);
  EXPECT_EQ(AsciiLower(kNoLetters), kNoLetters);
  EXPECT_EQ(AsciiUpper(kNoLetters), kNoLetters);

  EXPECT_TRUE(EqualsIgnoringAsciiCase(kUpper, kLower));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Model", "MODEL"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));  // 0x40 and 0x60 differ by the case bit
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC9", "\xE9"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("Model", "Models"));
}

}  // namespace
}  // namespace tarnwick::platform
