#include "render/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/locale.h"
#include "tests/support/env_guard.h"

namespace tarnwick {
namespace {

// Every number text is checked with both separators; expectations are written with '.'.
class FormatTest : public ::testing::TestWithParam<char> {
 protected:
  void SetUp() override { SetDecimalSeparator(GetParam()); }
  void TearDown() override { SetDecimalSeparator('.'); }

  std::string Sep(std::string text) const {
    for (char& c : text) {
      if (c == '.') c = GetParam();
    }
    return text;
  }
};

INSTANTIATE_TEST_SUITE_P(Separators, FormatTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

TEST(PackedToDegrees, Anchors) {
  struct Case {
    uint32_t packed;
    bool latitude;
    float degrees;
  };
  const Case cases[] = {
      {0, true, 90.0f},           {268435456, true, 0.0f},   {536870912, true, -90.0f},
      {0xFFFFFFFF, true, -1350},  {0, false, -180.0f},       {402653184, false, 0.0f},
      {805306368, false, 180.0f}, {0xFFFFFFFF, false, 1740}, {134217728, true, 45.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedToDegrees(c.packed, c.latitude), c.degrees)
        << c.packed << (c.latitude ? " lat" : " lon");
  }
}

// The exact value (a double holds every numerator over its power of two) rounded once to float;
// the sample includes values whose float is not what a float multiply-and-subtract gives, and
// exact ties, which go to even.
TEST(PackedToDegrees, RoundsTheExactValueOnce) {
  const uint32_t samples[] = {1,         1235365,   14721422,   19971719,   300000064, 300000192,
                              500000064, 500000192, 1999999999, 3000000001, 0x7FFFFFFF};
  for (uint32_t v : samples) {
    const float lat = static_cast<float>(90.0 - v * 45.0 / 134217728.0);
    const float lon = static_cast<float>(v * 15.0 / 33554432.0 - 180.0);
    EXPECT_EQ(PackedToDegrees(v, true), lat) << v;
    EXPECT_EQ(PackedToDegrees(v, false), lon) << v;
  }
  // A float computation rounds twice here and lands one step off.
  EXPECT_NE(PackedToDegrees(1235365, true), 90.0f - 1235365.0f * (180.0f / 536870912.0f));
}

TEST_P(FormatTest, DegreesInEveryMode) {
  struct Case {
    bool latitude;
    int mode;
    float degrees;
    std::string text;
  };
  const Case cases[] = {
      {true, 0, 47.449001f, "47.44900"},
      {true, 1, 47.449001f,
       "47\xB0"
       "26'56.40\"N"},
      {true, 2, 47.449001f,
       "47\xB0"
       "26'56.40\""},
      {false, 0, -122.308998f, "-122.30900"},
      {false, 1, -122.308998f,
       "122\xB0"
       "18'32.39\"W"},
      {false, 2, -122.308998f,
       "-122\xB0"
       "18'32.39\""},
      {false, 3, -122.308998f,
       "122\xB0"
       "18'32.39\""},
      {false, -7, -122.308998f,
       "122\xB0"
       "18'32.39\""},
      {true, 1, 0.0f,
       "0\xB0"
       "00'00.00\"N"},
      {false, 1, 0.0f,
       "0\xB0"
       "00'00.00\"E"},
      {false, 1, -0.5f,
       "0\xB0"
       "30'00.00\"W"},
      {true, 1, -45.25f,
       "45\xB0"
       "15'00.00\"S"},
      // No carry from the seconds into the minutes.
      {true, 3, 10.999999f,
       "10\xB0"
       "59'60.00\""},
      {true, 0, -0.000001f, "0.00000"},
      {true, 0, -0.0f, "0.00000"},
      {false, 0, 1740.0f, "1740.00000"},
      {false, 1, 1740.0f,
       "1740\xB0"
       "00'00.00\"E"},
      // The float nearest 0.000005 lies below it.
      {true, 0, 0.000005f, "0.00000"},
      {true, 0, 0.0000051f, "0.00001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DegreesToText(c.latitude, c.mode, c.degrees), Sep(c.text))
        << c.degrees << " mode " << c.mode;
  }
}

TEST_P(FormatTest, PackedCoordinates) {
  EXPECT_EQ(PackedCoordToText(0, true, 0), Sep("90.00000"));
  EXPECT_EQ(PackedCoordToText(536870912, true, 1), Sep("90\xB0"
                                                       "00'00.00\"S"));
  EXPECT_EQ(PackedCoordToText(0, false, 1), Sep("180\xB0"
                                                "00'00.00\"W"));
  EXPECT_EQ(PackedCoordToText(402653184, false, 0), Sep("0.00000"));
}

TEST_P(FormatTest, NonFiniteDegreesStayText) {
  EXPECT_EQ(DegreesToText(true, 0, NAN), "NAN");
  EXPECT_EQ(DegreesToText(false, 1, -INFINITY), "INFW");
  // NaN is not >= 0, so it counts as negative.
  EXPECT_EQ(DegreesToText(true, 1, NAN), "NANS");
  EXPECT_EQ(DegreesToText(true, 2, INFINITY), "INF");
}

TEST_P(FormatTest, FixedTextRounding) {
  struct Case {
    ExactDecimal value;
    int precision;
    int decimals;
    std::string text;
  };
  const Case cases[] = {
      {ExactDecimal::FromFloat(131.0f), 5, 2, "131.00"},
      // Five significant digits first, then the decimals are padded.
      {ExactDecimal::FromScaled(1234567, 3), 5, 2, "1234.60"},
      {ExactDecimal::FromFloat(1234.567f), 5, 2, "1234.60"},
      {ExactDecimal::FromFloat(12.25f), 3, 1, "12.3"},
      {ExactDecimal::FromFloat(-15.75f), 3, 1, "-15.8"},
      {ExactDecimal::FromFloat(-0.04f), 3, 1, "0.0"},
      {ExactDecimal::FromFloat(-0.05f), 3, 1, "-0.1"},
      {ExactDecimal::FromFloat(0.0f), 5, 2, "0.00"},
      {ExactDecimal::FromFloat(7.0f), 5, 0, "7"},
      {ExactDecimal::FromFloat(0.0f), 5, 0, "0"},
      {ExactDecimal::FromScaled(12345, 3), 5, 2, "12.35"},
      {ExactDecimal::FromScaled(-12345, 3), 5, 2, "-12.35"},
      {ExactDecimal::FromScaled(999995, 3), 5, 2, "1000.00"},
      {ExactDecimal::FromScaled(99999499, 3), 5, 2, "99999.00"},
      // The nearest float to 12.35 lies above it.
      {ExactDecimal::FromFloat(12.35f), 3, 1, "12.4"},
      {ExactDecimal::FromFloat(0.001f), 3, 1, "0.0"},
      {ExactDecimal::FromFloat(0.99f), 3, 1, "1.0"},
      // 18 significant digits come first: 1.249999999999999999 becomes 1.25, then 1.3.
      {ExactDecimal::FromScaled(1249999999999999999, 18), 3, 1, "1.3"},
      // The first rounding is to nearest with ties to even.
      {ExactDecimal::FromScaled(1000000000000000005, 18), 18, 18, "1.000000000000000000"},
      {ExactDecimal::FromScaled(1000000000000000015, 18), 18, 18, "1.000000000000000020"},
      {ExactDecimal::FromScaled(INT64_MIN, 3), 18, 2, "-9223372036854775.81"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.precision, c.decimals), Sep(c.text)) << c.text;
  }
}

TEST_P(FormatTest, FixedTextScientificForm) {
  struct Case {
    ExactDecimal value;
    int precision;
    int decimals;
    std::string text;
  };
  const Case cases[] = {
      // Six integer digits under precision 5: first digit, four more, two-digit exponent.
      {ExactDecimal::FromScaled(123456000, 3), 5, 2, "1.2346E05"},
      {ExactDecimal::FromScaled(-123456000, 3), 5, 2, "-1.2346E05"},
      // Trailing zeros of the significant digits are dropped, and the separator with them.
      {ExactDecimal::FromScaled(120000000, 3), 5, 2, "1.2E05"},
      {ExactDecimal::FromScaled(100000000, 3), 5, 2, "1E05"},
      // Rounding carries into a sixth integer digit.
      {ExactDecimal::FromScaled(99999500, 3), 5, 2, "1E05"},
      {ExactDecimal::FromScaled(2147483647, 3), 5, 2, "2.1475E06"},
      {ExactDecimal::FromFloat(1234.5f), 3, 1, "1.23E3"},
      {ExactDecimal::FromFloat(-3.4028235e38f), 3, 1, "-3.4E38"},
      {ExactDecimal::FromScaled(123, 0), 2, 0, "1.2E2"},
      {ExactDecimal::FromScaled(123, 0), 2, 4, "1.2E0002"},
      // More than four decimals: the exponent takes the digits it needs.
      {ExactDecimal::FromScaled(1234567890, 0), 9, 5, "1.23456789E9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.precision, c.decimals), Sep(c.text)) << c.text;
  }
}

TEST_P(FormatTest, FixedTextOfNonFiniteFloats) {
  EXPECT_EQ(FixedText(NAN, 3, 1), "NAN");
  EXPECT_EQ(FixedText(INFINITY, 3, 1), "INF");
  EXPECT_EQ(FixedText(-INFINITY, 3, 1), "-INF");
}

TEST(ExactDecimal, HoldsTheExactValueOfAFloat) {
  // 0.1f is 0.100000001490116119384765625 exactly.
  ExactDecimal tenth = ExactDecimal::FromFloat(0.1f);
  EXPECT_EQ(tenth.SignificantDigits(), "100000001490116119384765625");
  EXPECT_EQ(tenth.LeadingExponent(), -1);
  // The smallest subnormal, 2^-149, has 105 significant digits.
  EXPECT_EQ(ExactDecimal::FromFloat(std::ldexp(1.0f, -149)).SignificantDigits().size(), 105u);
  EXPECT_EQ(ExactDecimal::FromFloat(std::ldexp(1.0f, 100)).SignificantDigits(),
            "1267650600228229401496703205376");
  EXPECT_TRUE(ExactDecimal::FromFloat(-0.0f).IsZero());
}

TEST(PackedIdentToText, Alphabet) {
  constexpr uint32_t ksea = ((22u * 38 + 30) * 38 + 16) * 38 + 12;
  struct Case {
    uint32_t packed;
    unsigned shift;
    std::string text;
  };
  const Case cases[] = {
      {0, 5, " "},
      {1u << 5, 5, "?"},
      {(ksea << 5) | 0x1F, 5, "KSEA"},  // the low five bits are dropped
      {ksea, 0, "KSEA"},
      {2u * 38 + 11, 0, "09"},
      {37u * 38 + 12, 0, "ZA"},
      {38u, 0, "? "},
      {0xFFFFFFFF, 0, "?E5SG13"},
      {0xFFFFFFFF, 31, "?"},
      {0xFFFFFFFF, 32, " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedIdentToText(c.packed, c.shift), c.text) << c.packed << " >> " << c.shift;
  }
}

TEST(IndentLines, AfterEveryLineFeed) {
  struct Case {
    std::string text;
    std::string indentation;
    std::string indented;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\nthree", "\t\t", "one\r\n\t\ttwo\r\n\t\tthree"},
      {"a\n", "\t", "a\n\t"},
      {"\n\n", "x", "\nx\nx"},
      {"no line feed\r", "\t", "no line feed\r"},
      {"", "\t", ""},
      {"a\nb", "", "a\nb"},
  };
  for (Case c : cases) {
    IndentLines(c.text, c.indentation);
    EXPECT_EQ(c.text, c.indented);
  }
}

#ifndef _WIN32
// A locale that writes "," gives the separator that numbers are written with, as a program sets it
// at start. The locale is made by tools/deps.sh; without it this test fails.
TEST(DecimalSeparatorOfTheLocale, GermanLocaleWritesAComma) {
  const test_support::EnvGuard all("LC_ALL", "de_DE.UTF-8");
  const char separator = platform::ReadDecimalSeparator();
  EXPECT_EQ(separator, ',') << "is the locale de_DE.UTF-8 installed? (tools/deps.sh native)";
  SetDecimalSeparator(separator);
  EXPECT_EQ(FixedText(-15.75f, 3, 1), "-15,8");
  EXPECT_EQ(DegreesToText(true, 0, 47.5f), "47,50000");
  SetDecimalSeparator('.');
}
#endif

}  // namespace
}  // namespace tarnwick
