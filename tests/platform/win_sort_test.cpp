#include "platform/win_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/sort_test_support.h"

namespace tarnwick::platform {
namespace {

using namespace std::literals;

struct Pair {
  std::string_view a;
  std::string_view b;
  int order;  // CompareStringA's answer under Wine
};

// Each pair with the answer that CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE) gave.
constexpr Pair kPairs[] = {
    // Names from real scenery: "." before "_".
    {"BRA_ABRI.BMP"sv, "BRA_ABRI_LM.BMP"sv, -1},
    {"MONOLITO.BMP"sv, "MONOLITO_0.BMP"sv, -1},
    {"grass_lm.dds"sv, "grass.dds"sv, 1},
    {"Texture.BMP"sv, "texture.bmp"sv, 0},
    // Hyphen and apostrophe count only after everything else, by their place from the right.
    {"ab"sv, "a-b"sv, -1},
    {"coop"sv, "co'op"sv, -1},
    {"co'op"sv, "co-op"sv, -1},
    {"coop"sv, "co-op"sv, -1},
    {"ab-"sv, "a-b"sv, -1},
    {"-a"sv, "a-"sv, 1},
    {"a-b"sv, "a'b"sv, 1},
    {"a-"sv, "a"sv, 1},
    {"-"sv, ""sv, 1},
    {"'"sv, "-"sv, -1},
    {"\x96"sv, "-"sv, 1},  // en dash
    {"\x97"sv, "\x96"sv, 1},
    {"a\x96"
     "b"sv,
     "ab"sv, 1},
    // Expansions equal their letter pairs.
    {"\xDF"sv, "ss"sv, 0},
    {"\xDF"
     "a"sv,
     "ssa"sv, 0},
    {"\xDF"sv, "s"sv, 1},
    {"\xDF"sv, "st"sv, -1},
    {"\xE6"sv, "ae"sv, 0},
    {"\xC6"sv, "AE"sv, 0},
    {"\xE6"sv, "af"sv, -1},
    {"\xE6"sv, "ad"sv, 1},
    {"\x9C"sv, "oe"sv, 0},
    {"\x8C"sv, "OE"sv, 0},
    {"\xFE"sv, "th"sv, 0},
    {"\xDE"sv, "TH"sv, 0},
    {"\xFE"sv, "ti"sv, -1},
    // Control bytes are special weights; tab and line feed are spaces of their own.
    {"a\x01"
     "b"sv,
     "ab"sv, 1},
    {"a\tb"sv, "a b"sv, 1},
    {"a\x01"
     "b"sv,
     "a\x02"
     "b"sv,
     -1},
    {"a\x01"
     "b"sv,
     "a\tb"sv, 1},
    {"a\tb"sv, "a\nb"sv, -1},
    {"\x7F"sv, "\x1F"sv, 1},
    // NUL and the soft hyphen weigh nothing.
    {""sv, "\x00"sv, 0},
    {""sv, "\xAD"sv, 0},
    {"a\x00"
     "b"sv,
     "ab"sv, 0},
    // The undefined bytes share one primary weight and differ by their diacritic weight.
    {"\x81"sv, "\x8D"sv, -1},
    {"\x81"sv, "\x90"sv, -1},
    {"\x81"sv, "a"sv, -1},
    {"\x81"sv, "\x01"sv, 1},
    // Digits compare as characters, superscripts after their digit.
    {"tile10"sv, "tile9"sv, -1},
    {"tile1"sv, "tile01"sv, 1},
    {"1"sv, "\xB9"sv, -1},
    {"2"sv, "\xB2"sv, -1},
    {"0"sv, "a"sv, -1},
    {"9"sv, "A"sv, -1},
    // Punctuation and symbols before digits and letters, in their own order.
    {"a.b"sv, "a_b"sv, -1},
    {"a_b"sv, "a b"sv, 1},
    {"a b"sv, "a-b"sv, -1},
    {"a.b"sv, "a b"sv, 1},
    {"a.b"sv, "a,b"sv, 1},
    {"z"sv, "_"sv, 1},
    {" "sv, "!"sv, -1},
    {"@"sv, "["sv, -1},
    {"$"sv, "\x80"sv, -1},
    {"^"sv, "\x88"sv, 0},  // modifier circumflex
    {"~"sv, "\x98"sv, -1},
    {"\x85"sv, "..."sv, 1},  // the ellipsis is one symbol
    // Accents count after all letters, first accent first.
    {"e"sv, "\xE9"sv, -1},
    {"\xE9"sv, "f"sv, -1},
    {"\xE9"
     "a"sv,
     "eb"sv, -1},
    {"ea"sv,
     "\xE9"
     "a"sv,
     -1},
    {"\xE9"sv, "\xE8"sv, -1},
    {"\xE9"sv, "\xEA"sv, -1},
    {"a\xE9"sv,
     "\xE9"
     "a"sv,
     -1},
    {"\xE1"
     "b"sv,
     "ab\xE1"sv, -1},
    {"\xD0"sv, "D"sv, 1},
    {"\xD0"sv, "E"sv, -1},
    {"\xD0"sv, "d\xE9"sv, -1},
    // Case pairs are equal; the marks of ª and º remain.
    {"\xC9"sv, "\xE9"sv, 0},
    {"\x9F"sv, "\xFF"sv, 0},
    {"\x8A"sv, "\x9A"sv, 0},
    {"\x8E"sv, "\x9E"sv, 0},
    {"\x8C"sv, "\x9C"sv, 0},
    {"Z"sv, "a"sv, 1},
    {"a"sv, "\xAA"sv, -1},
    {"o"sv, "\xBA"sv, -1},
    {"A\xAA"sv,
     "\xAA"
     "A"sv,
     -1},
    // Empty texts and prefixes.
    {""sv, ""sv, 0},
    {""sv, "a"sv, -1},
    {"abc"sv, "abcd"sv, -1},
};

TEST(WindowsCompare, GivesWindowsAnswers) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(Escaped(pair.a) + " / " + Escaped(pair.b));
    EXPECT_EQ(Sign(WindowsCompare(pair.a, pair.b)), pair.order);
    EXPECT_EQ(Sign(WindowsCompare(pair.b, pair.a)), -pair.order);
    const std::string keyA = WindowsSortKey(pair.a);
    const std::string keyB = WindowsSortKey(pair.b);
    EXPECT_EQ(Sign(keyA.compare(keyB)), pair.order);
  }
}

TEST(WindowsCompare, SortsNamesAsWindows) {
  // CompareStringA's order of these names, each before the next.
  const std::vector<std::string_view> windowsOrder = {
      ""sv,
      ".dot.bmp"sv,
      "_under.bmp"sv,
      "~tilde.bmp"sv,
      "\x80uro.bmp"sv,
      "1.bmp"sv,
      "\xB9.bmp"sv,
      "a b"sv,
      "a\tb"sv,
      "\xE4.bmp"sv,
      "ab"sv,
      "a\x01"
      "b"sv,
      "a-b"sv,
      "a\x96"
      "b"sv,
      "\xC6gir.bmp"sv,
      "aegis.bmp"sv,
      "b.bmp"sv,
      "BRA ABRI.BMP"sv,
      "BRA_ABRI.BMP"sv,
      "BRA_ABRI_LM.BMP"sv,
      "braabri.bmp"sv,
      "bra'abri.bmp"sv,
      "bra-abri.bmp"sv,
      "ecole.bmp"sv,
      "\xE9"
      "cole.bmp"sv,
      "Ecoles.bmp"sv,
      "MONOLITO.BMP"sv,
      "monolito.dds"sv,
      "MONOLITO_0.BMP"sv,
      "Monolito0.bmp"sv,
      "Stra\xDF"
      "e.bmp"sv,
      "strasse1.bmp"sv,
      "tile1.bmp"sv,
      "tile10.bmp"sv,
      "tile9.bmp"sv,
      "zz"sv,
  };
  std::vector<std::string_view> names = windowsOrder;
  std::reverse(names.begin(), names.end());
  std::mt19937 random(7);
  std::shuffle(names.begin(), names.end(), random);
  std::sort(names.begin(), names.end(),
            [](std::string_view a, std::string_view b) { return WindowsCompare(a, b) < 0; });
  EXPECT_EQ(names, windowsOrder);

  std::vector<std::string> keys;
  for (std::string_view name : windowsOrder) keys.push_back(WindowsSortKey(name));
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(WindowsSortKey, IsTheKeyWindowsBuilds) {
  struct Case {
    std::string_view text;
    std::string_view key;  // LCMapStringA's key without its closing NUL
  };
  const Case cases[] = {
      {""sv, "\x01\x01\x01\x01"sv},
      {"A"sv, "\x0E\x02\x01\x01\x01\x01"sv},
      {"a-b"sv, "\x0E\x02\x0E\x09\x01\x01\x01\x01\xFF\xFE\x82\x12"sv},
      {"co'op"sv, "\x0E\x0A\x0E\x7C\x0E\x7C\x0E\x7E\x01\x01\x01\x01\xFF\xFD\x80\x12"sv},
      {"\xE6-"sv, "\x0E\x02\x0E\x21\x01\x01\x01\x01\xFF\xFD\x82\x12"sv},  // æ is two weights
      {"\xDF"sv, "\x0E\x91\x0E\x91\x01\x01\x01\x01"sv},
      {"a\x01"
       "b"sv,
       "\x0E\x02\x0E\x09\x01\x01\x01\x01\xFF\xFE\x03\x12"sv},
      {"aa\xE1"sv, "\x0E\x02\x0E\x02\x0E\x02\x01\x02\x02\x0E\x01\x01\x01"sv},
      {"\xE1"
       "a"sv,
       "\x0E\x02\x0E\x02\x01\x0E\x01\x01\x01"sv},
      {"a\xAA"
       "b"sv,
       "\x0E\x02\x0E\x02\x0E\x09\x01\x02\x03\x01\x02\x06\x01\x01"sv},
      {"a\x00\xAD"
       "b"sv,
       "\x0E\x02\x0E\x09\x01\x01\x01\x01"sv},
      {"\x81"sv, "\x0C\xFA\x01\x1E\x01\x01\x01"sv},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Escaped(WindowsSortKey(c.text)), Escaped(c.key)) << Escaped(c.text);
  }
  // The position of a special weight takes two bytes.
  const std::string key = WindowsSortKey(std::string(300, 'a') + "-");
  EXPECT_EQ(Escaped(key.substr(key.size() - 8)), Escaped("\x01\x01\x01\x01\xFE\xD3\x82\x12"sv));
}

TEST(WindowsSortKey, AppendsToTheCallersBuffer) {
  std::string key = "kept";
  AppendWindowsSortKey("a-b", key);
  EXPECT_EQ(key, "kept" + WindowsSortKey("a-b"));
}

TEST(WindowsCompare, SpecialPositionsWrapAtSixteenBits) {
  // Windows keeps 16 bits of a special weight's position: 65,536 primary weights before a
  // hyphen give the place of a leading one.
  for (const auto& [letters, order] : {std::pair{65535u, -1}, std::pair{65536u, 0}}) {
    const std::string trailing = std::string(letters, 'a') + "-";
    const std::string leading = "-" + std::string(letters, 'a');
    EXPECT_EQ(Sign(WindowsCompare(trailing, leading)), order) << letters;
    EXPECT_EQ(Sign(WindowsSortKey(trailing).compare(WindowsSortKey(leading))), order) << letters;
  }
}

// The direct comparison and the key are two codings of one order; random texts over the bytes
// that decide it must never tell them apart.
TEST(WindowsCompare, AgreesWithTheKeys) {
  const std::string_view telling =
      "-'\x96\x97\x01\x09\x7F\x00\xAD aAeE\xE9\xC9sS\xDF\xE6\xC6\xAA\xB2\x81._0"sv;
  std::mt19937 random(11);
  auto text = [&] {
    std::string out(random() % 7, '\0');
    for (char& c : out) {
      c = random() % 4 ? telling[random() % telling.size()] : static_cast<char>(random() % 256);
    }
    return out;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string a = text();
    const std::string b = text();
    const int byKey = Sign(WindowsSortKey(a).compare(WindowsSortKey(b)));
    ASSERT_EQ(Sign(WindowsCompare(a, b)), byKey) << Escaped(a) << " / " << Escaped(b);
  }
}

}  // namespace
}  // namespace tarnwick::platform
