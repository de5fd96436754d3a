#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1252.h"
#include "platform/win_case.h"
#include "platform/win_sort.h"
#include "tests/platform/sort_test_support.h"
#include "tests/platform/win32_test_support.h"

namespace tarnwick::platform {
namespace {

using namespace std::literals;

// The user's locale as the Windows build compares in it; Wine takes it from the environment
// (LC_ALL, LANG), and where that is not English (United States), whose sort may differ, the
// default sort is asked for by name.
LCID SortLocale() {
  const LCID englishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
  return GetUserDefaultLCID() == englishUs ? LOCALE_USER_DEFAULT : englishUs;
}

int SystemCompare(const std::string& a, const std::string& b) {
  const int result =
      CompareStringA(SortLocale(), NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                     b.c_str(), static_cast<int>(b.size()));
  return result == 0 ? 2 : result - CSTR_EQUAL;  // 2: the call failed, matching no answer
}

// LCMapStringA's key without its closing NUL.
std::string SystemKey(const std::string& text) {
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = text.empty() ? -1 : static_cast<int>(text.size());
  char key[1024];
  const int size = LCMapStringA(SortLocale(), flags, text.c_str(), length, key, sizeof key);
  return size > 0 ? std::string(key, static_cast<size_t>(size) - 1) : "(no key)";
}

// Empty when both codings of the project's order give Windows' answer for the pair.
std::string Disagreement(const std::string& a, const std::string& b) {
  const int windows = SystemCompare(a, b);
  const int direct = Sign(WindowsCompare(a, b));
  const int byKey = Sign(WindowsSortKey(a).compare(WindowsSortKey(b)));
  if (direct == windows && byKey == windows) return {};
  return Escaped(a) + " / " + Escaped(b) + ": CompareStringA " + std::to_string(windows) +
         ", WindowsCompare " + std::to_string(direct) + ", WindowsSortKey " + std::to_string(byKey);
}

// Random Windows-1252 texts, mostly of the bytes that decide orders, and partners that are
// often the same text changed a little (another case, accent or expansion, a hyphen more), so
// that the later parts of the key get to decide too.
class TextMaker {
 public:
  explicit TextMaker(uint32_t seed) : random_(seed) {}

  std::string Text() {
    std::string text(Below(4) == 0 ? Below(21) : Below(9), '\0');
    for (char& c : text) c = Byte();
    return text;
  }

  std::string Partner(const std::string& text) {
    if (Below(4) == 0) return Text();
    std::string partner = text;
    for (uint32_t edits = Below(3) == 0 ? 2 : 1; edits > 0; --edits) Edit(partner);
    return partner;
  }

 private:
  // The deciding bytes: hyphen, apostrophe, dashes, space, controls, weightless bytes,
  // punctuation and symbols, digits, letters with their case pairs and accents, the
  // expansions, the undefined bytes.
  static constexpr std::string_view kTelling =
      "-'\x96\x97 \t\n\x01\x1F\x7F\x00\xAD._,;!~^\x88\x98$\x80\x85"
      "0129\xB9\xB2\xBC"
      "aAeEoOsStThHzZ\xE9\xC9\xE8\xE0\xC0\xE4\xC4\xF1\xD0\xF0\xFF\x9F\x8A\x9A\xAA\xBA"
      "\xDF\xE6\xC6\x9C\x8C\xFE\xDE\x81\x8D\x8F\x90\x9D"sv;
  // Bytes without primary weight of their own.
  static constexpr std::string_view kSpecials = "-'\x96\x97\x01\x1F\x7F\x00\xAD"sv;
  // Bytes that share a primary weight: case pairs, accents, superscripts, look-alikes.
  static constexpr std::string_view kSiblings[] = {
      "aA\xE0\xE1\xE2\xE3\xE4\xE5\xC0\xC1\xC4\xC5\xAA"sv,
      "eE\xE8\xE9\xEA\xEB\xC8\xC9\xCB"sv,
      "oO\xF2\xF3\xF6\xF8\xD6\xD8\xBA"sv,
      "sS\x8A\x9A"sv,
      "zZ\x8E\x9E"sv,
      "yY\xFD\xFF\xDD\x9F"sv,
      "dD\xD0\xF0"sv,
      "1\xB9"sv,
      "2\xB2"sv,
      "3\xB3"sv,
      "^\x88"sv,
      "\x81\x8D\x8F\x90\x9D"sv,
  };
  static constexpr std::string_view kExpansions[][2] = {
      {"\xDF"sv, "ss"sv}, {"\xE6"sv, "ae"sv}, {"\xC6"sv, "AE"sv}, {"\x9C"sv, "oe"sv},
      {"\x8C"sv, "OE"sv}, {"\xFE"sv, "th"sv}, {"\xDE"sv, "TH"sv},
  };

  uint32_t Below(size_t bound) { return random_() % static_cast<uint32_t>(bound); }

  char Byte() {
    return Below(4) != 0 ? kTelling[Below(kTelling.size())] : static_cast<char>(Below(256));
  }

  // The byte at `at` for another of its family, else the first byte of some family, else a
  // new one.
  void ReplaceBySibling(std::string& text, size_t at) {
    for (std::string_view family : kSiblings) {
      if (!text.empty() && family.find(text[at]) != std::string_view::npos) {
        text[at] = family[Below(family.size())];
        return;
      }
    }
    const std::string_view family = kSiblings[Below(std::size(kSiblings))];
    const char sibling = family[Below(family.size())];
    const size_t found = text.find_first_of(family);
    if (found != std::string::npos) {
      text[found] = sibling;
    } else {
      text.insert(at, 1, sibling);
    }
  }

  void Edit(std::string& text) {
    const size_t at = text.empty() ? 0 : Below(text.size());
    switch (Below(8)) {
      case 0:  // any byte for any byte
        if (!text.empty()) text[at] = Byte();
        break;
      case 1:
        text.insert(at, 1, Byte());
        break;
      case 2:
        if (!text.empty()) text.erase(at, 1);
        break;
      case 3:  // a hyphen, apostrophe, control or weightless byte in or out
        if (!text.empty() && kSpecials.find(text[at]) != std::string_view::npos) {
          text.erase(at, 1);
        } else {
          text.insert(text.empty() ? 0 : Below(text.size() + 1), 1,
                      kSpecials[Below(kSpecials.size())]);
        }
        break;
      case 4:
      case 5:
      case 6:  // a sibling: another case or accent of the same letter
        ReplaceBySibling(text, at);
        break;
      default: {  // an expansion for its letters or the other way round
        const auto& pair = kExpansions[Below(std::size(kExpansions))];
        const bool expand = Below(2) == 0;
        const std::string_view from = pair[expand ? 0 : 1];
        const std::string_view to = pair[expand ? 1 : 0];
        const size_t found = text.find(from);
        if (found != std::string::npos) {
          text.replace(found, from.size(), to);
        } else {
          text.insert(at, to);
        }
      }
    }
  }

  std::mt19937 random_;
};

constexpr uint32_t kSeed = 20240611;
constexpr int kRandomPairs = 200000;

TEST(Win32WindowsSortTest, RandomPairsOrderAsCompareStringA) {
  std::printf("random pairs: seed %u, %d pairs, user locale %04lX%s\n",
              static_cast<unsigned>(kSeed), kRandomPairs, GetUserDefaultLCID(),
              SortLocale() == LOCALE_USER_DEFAULT ? "" : ", compared in en-US");
  TextMaker maker(kSeed);
  for (int round = 0; round < kRandomPairs; ++round) {
    const std::string a = maker.Text();
    const std::string b = maker.Partner(a);
    const std::string disagreement = Disagreement(a, b);
    if (!disagreement.empty()) FAIL() << "pair " << round << ": " << disagreement;
  }
}

TEST(Win32WindowsSortTest, SceneryNamesOrderAsCompareStringA) {
  const std::string_view stems[] = {
      "BRA_ABRI"sv,
      "bra-abri"sv,
      "MONOLITO"sv,
      "Monolito"sv,
      "tile1"sv,
      "tile10"sv,
      "Stra\xDF"
      "e"sv,
      "strasse"sv,
      "co'op"sv,
      "coop"sv,
      "L'\xE9"
      "glise"sv,
      "\xC6gir"sv,
      "grass lm"sv,
      "\x80uro"sv,
  };
  const std::string_view suffixes[] = {""sv, "_LM"sv, "_lm"sv, "_0"sv, "-1"sv, "0"sv};
  const std::string_view extensions[] = {".BMP"sv, ".bmp"sv, ".dds"sv, ""sv};
  std::vector<std::string> names;
  for (std::string_view stem : stems) {
    for (std::string_view suffix : suffixes) {
      for (std::string_view extension : extensions) {
        names.push_back(std::string(stem) + std::string(suffix) + std::string(extension));
      }
    }
  }
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const std::string disagreement = Disagreement(a, b);
      if (!disagreement.empty()) FAIL() << disagreement;
    }
  }
}

TEST(Win32WindowsSortTest, KeysAreTheBytesOfLCMapStringA) {
  TextMaker maker(kSeed + 1);
  for (int round = 0; round < 50000; ++round) {
    const std::string text = maker.Text();
    const std::string key = WindowsSortKey(text);
    const std::string system = SystemKey(text);
    if (key != system) {
      FAIL() << Escaped(text) << ": key " << Escaped(key) << ", LCMapStringA " << Escaped(system);
    }
  }
}

TEST(Win32WindowsCaseTest, UpcaseIsRtlUpcaseUnicodeCharForEveryUnit) {
  using Upcase = WCHAR(WINAPI*)(WCHAR);
  const FARPROC proc = GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlUpcaseUnicodeChar");
  ASSERT_NE(proc, nullptr);
  const auto upcase = reinterpret_cast<Upcase>(reinterpret_cast<void*>(proc));
  for (uint32_t unit = 0; unit < 0x10000; ++unit) {
    const auto u = static_cast<char16_t>(unit);
    ASSERT_EQ(static_cast<int>(WindowsUpcase(u)), static_cast<int>(upcase(u))) << std::hex << unit;
  }
}

TEST(Win32WindowsCaseTest, FolderListsInUpcasedOrder) {
  // Listed out of order here; the system lists them as below.
  const std::string_view created[] = {
      "\x80.bgl"sv,
      "~x"sv,
      "\xDF.bgl"sv,
      "z.bgl"sv,
      "\xC9.dds"sv,
      "a.bgl"sv,
      "_x.bgl"sv,
      "\xE4.bgl"sv,
      "B.bgl"sv,
      "\xFF"sv,
      "1"sv,
      "10"sv,
      "9"sv,
      "a_b"sv,
      "a.b"sv,
      "Z_"sv,
      "[x"sv,
      "b-c"sv,
      "b c"sv,
      "b'c"sv,
      "bc"sv,
      "\xC5.bgl"sv,
      "\xE9"
      "1.dds"sv,
      "\xB5"sv,
      "\xD7x"sv,
      "\xF7x"sv,
      "\x8A"sv,
      "\x9Ex"sv,
      ".x.bgl"sv,
  };
  const std::vector<std::string> listed = {
      ".",
      "..",
      ".x.bgl",
      "1",
      "10",
      "9",
      "a.b",
      "a.bgl",
      "a_b",
      "b c",
      "b'c",
      "b-c",
      "B.bgl",
      "bc",
      "z.bgl",
      "Z_",
      "[x",
      "_x.bgl",
      "~x",
      "\xB5",
      "\xE4.bgl",
      "\xC5.bgl",
      "\xC9.dds",
      "\xE9"
      "1.dds",
      "\xD7x",
      "\xDF.bgl",
      "\xF7x",
      "\x8A",
      "\xFF",
      "\x9Ex",
      "\x80.bgl",
  };
  const win32_test::ScratchFolder scratch;
  for (std::string_view name : created) {
    const std::string path = scratch.Path(std::string(name));
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Escaped(name);
    CloseHandle(file);
  }
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(scratch.Path("*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_EQ(names, listed);

  auto utf16 = [](const std::string& name) {
    std::u16string out;
    for (char c : name) out += Cp1252ToUtf16(static_cast<uint8_t>(c));
    return out;
  };
  for (size_t i = 1; i < listed.size(); ++i) {
    EXPECT_LT(CompareUpcased(utf16(listed[i - 1]), utf16(listed[i])), 0)
        << Escaped(listed[i - 1]) << " / " << Escaped(listed[i]);
  }
}

}  // namespace
}  // namespace tarnwick::platform

#endif  // _WIN32
