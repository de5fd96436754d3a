/*
 * Checks UserRegistry, which answers lookups of keys and values from the text of a registry hive
 * in Wine's format. The fixture asks one well-formed hive; the other tests feed it broken, noisy,
 * repeated or non-ASCII text. A hive comes in whole through FromText or piece by piece through a
 * HiveSource, which is read anew for each lookup. A lookup gives nullopt or a value with its kind,
 * and a text in Windows-1252. The last readable entry of a name wins, and a read error leaves the
 * hive without any content.
 */
#include "platform/user_reg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/utf8.h"

namespace tarnwick::platform {
namespace {

using Kind = UserRegValue::Kind;

// Lookups take paths with single backslashes, while the section headers in the hive text below
// write each one doubled.
constexpr char kFsxKey[] = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0";

// A hive as Wine writes it, with the values the cases below look up.
const char kHive[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\10.0] 1700000000\n"
    "#time=1da0f3c5b8e4a20\n"
    "\"AppPath\"=\"C:\\\\Program Files\\\\Microsoft Games\\\\FSX\\\\\"\n"
    "\"Expand\"=str(2):\"%ProgramFiles%\\\\Sim\"\n"
    "\"Plain1\"=str(1):\"one\"\n"
    "\"Multi\"=str(7):\"a\\0b\\0\"\n"
    "\"Number\"=dword:00000001\n"
    "\"Binary\"=hex:01,02,03\n"
    "\"BinaryLong\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18\n"
    "\"EmptyBinary\"=hex:\n"
    "\"Qword\"=hex(b):01,00,00,00,00,00,00,00\n"
    "\"HexText\"=hex(2):41,00,42,00,00,00\n"
    "\"Empty\"=\"\"\n"
    "\"NulFirst\"=\"\\0after\"\n"
    "\"Escapes\"=\"q\\\"b\\\\t\\tn\\nr\\r|\\x00e9|\\x20ac|\\x4e2d|\\0tail\"\n"
    "\"HexShort\"=\"\\xe9t\\xe9\"\n"
    "\"Quoted \\\"name\\\"\"=\"v\"\n"
    "@=\"default text\"\n"
    "\n"
    "[software\\\\wine\\\\Deep\\\\Leaf] 1700000001\n"
    "\"Value\"=\"leaf\"\n"
    "\"abcdefghijklmnopqrstuvwxyz\"=\"letters\"\n"
    "\n"
    "[Software\\\\Odd\\[x\\]]\n"
    "\"V\"=\"odd\"\n";

// Gives every test its own registry over the same hive, with a shortcut for values of the FSX key.
class UserRegistryTest : public ::testing::Test {
 protected:
  UserRegistry hive_ = UserRegistry::FromText(kHive);

  std::optional<UserRegValue> Find(const char* name) { return hive_.FindValue(kFsxKey, name); }
};

TEST_F(UserRegistryTest, ValueKinds) {
  struct Case {
    const char* name;
    Kind kind;
    const char* text;
  };
  // The data decides, not only the declared type: a binary value of size 0 is Empty, not
  // WrongType, and hex(2) bytes are read as a string. 41,00,42,00,00,00 are the UTF-16 units "A",
  // "B" and a closing NUL, hence "AB". A multi-string (7) is refused although it is written as
  // text.
  const Case cases[] = {
      {"AppPath", Kind::Text, "C:\\Program Files\\Microsoft Games\\FSX\\"},
      {"Expand", Kind::Text, "%ProgramFiles%\\Sim"},  // taken unexpanded
      {"Plain1", Kind::Text, "one"},
      {"HexText", Kind::Text, "AB"},  // a string type written as hex bytes
      {"Multi", Kind::WrongType, ""},
      {"Number", Kind::WrongType, ""},
      {"Binary", Kind::WrongType, ""},
      {"BinaryLong", Kind::WrongType, ""},  // continued over two lines
      {"Qword", Kind::WrongType, ""},
      {"EmptyBinary", Kind::Empty, ""},  // data size 0
      {"Empty", Kind::Empty, ""},
      {"NulFirst", Kind::Empty, ""},     // text ends at the first NUL
      {"", Kind::Text, "default text"},  // @ is the default value
  };
  for (const Case& c : cases) {
    const std::optional<UserRegValue> value = Find(c.name);
    ASSERT_NE(value, std::nullopt) << c.name;
    EXPECT_EQ(value->Type, c.kind) << c.name;
    // The texts listed for the other kinds are only fillers and are not compared.
    if (c.kind == Kind::Text) {
      EXPECT_EQ(value->Text, c.text) << c.name;
    }
  }
}

TEST_F(UserRegistryTest, EscapesDecodeToWindows1252) {
  // In the hive, \\t is a backslash followed by the letter t, and the \t after it is a tab. \0
  // ends the text, so "tail" is missing from the result.
  const std::optional<UserRegValue> value = Find("Escapes");
  ASSERT_NE(value, std::nullopt);
  // \x00e9 is e-acute (0xE9), \x20ac the euro sign (0x80), \x4e2d has no Windows-1252 form.
  EXPECT_EQ(value->Text, std::string("q\"b\\t\tn\nr\r|\xE9|\x80|?|"));
  ASSERT_NE(Find("HexShort"), std::nullopt);
  // Here the escape has two digits and stops at the "t", where the ones above have four.
  EXPECT_EQ(Find("HexShort")->Text, "\xE9t\xE9");  // hex escapes end at the first non-digit
  ASSERT_NE(Find("Quoted \"name\""), std::nullopt);
  EXPECT_EQ(Find("Quoted \"name\"")->Text, "v");
}

TEST_F(UserRegistryTest, NamesIgnoreLetterCase) {
  const std::optional<UserRegValue> value =
      hive_.FindValue("SOFTWARE\\microsoft\\MICROSOFT GAMES\\flight simulator\\10.0", "APPPATH");
  // Both the path and the value's name differ from the hive in letter case.
  ASSERT_NE(value, std::nullopt);
  EXPECT_EQ(value->Type, Kind::Text);
  EXPECT_EQ(hive_.FindValue("Software\\Wine\\deep\\leaf", "value")->Text, "leaf");
  // Runs the whole alphabet through the comparison, so a fold that leaves out a letter at either
  // end is noticed.
  const std::optional<UserRegValue> letters =
      hive_.FindValue("SOFTWARE\\WINE\\DEEP\\LEAF", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_NE(letters, std::nullopt);
  EXPECT_EQ(letters->Text, "letters");
  // The hive writes this key as Odd\[x\], so the escaped bracket must not end the header. The
  // header has no time stamp either, which is allowed.
  EXPECT_EQ(hive_.FindValue("Software\\Odd[x]", "V")->Text, "odd");
  EXPECT_EQ(Find("NoSuchValue"), std::nullopt);
}

TEST_F(UserRegistryTest, KeysExistAsSectionsOrAboveOne) {
  EXPECT_TRUE(hive_.KeyExists(kFsxKey));
  // A trailing backslash does not change which key is meant.
  EXPECT_TRUE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0\\"));
  // Has no header of its own; it exists because a section lies below it.
  EXPECT_TRUE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games"));
  EXPECT_TRUE(hive_.KeyExists("software\\wine\\deep"));  // only the leaf has a section
  EXPECT_TRUE(hive_.KeyExists("Software"));
  EXPECT_FALSE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0"));
  EXPECT_FALSE(hive_.KeyExists("Software\\Microsoft\\Microsoft Gam"));  // whole names only
  EXPECT_FALSE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0\\x"));
  // A key without a section of its own holds no values.
  EXPECT_EQ(hive_.FindValue("Software\\Wine", "Value"), std::nullopt);
}

// Each bad line costs only itself: the good values before and after it are still found.
TEST(UserRegistry, MalformedLinesArePassedOver) {
  const char hive[] =
      "WINE REGISTRY Version 2\r\n"
      "\"Orphan\"=\"before any section\"\r\n"
      "[Software\\\\Good] 1\r\n"
      "\"Good\"=\"yes\"\r\n"
      "\"Unterminated=\"x\"\r\n"
      "\"NoEquals\" \"x\"\r\n"
      "\"BadString\"=\"open\r\n"
      "\"Trailing\"=\"x\" junk\r\n"
      "\"BadHex\"=hex:0g,01\r\n"
      "\"BadType\"=hex(zz):01\r\n"
      "\"Unknown\"=weird:01\r\n"
      "garbage line\r\n"
      "# a comment\r\n"
      "; another\r\n"
      "[Software\\\\Broken\r\n"
      "\"Lost\"=\"in a broken section\"\r\n"
      "[Software\\\\After] 2\r\n"
      "\"Good\"=\"still read\"\r\n"
      "\"Half\"=hex:01,\\\r\n";  // a continuation that the file never delivers
  UserRegistry registry = UserRegistry::FromText(hive);
  ASSERT_NE(registry.FindValue("Software\\Good", "Good"), std::nullopt);
  EXPECT_EQ(registry.FindValue("Software\\Good", "Good")->Text, "yes");  // CR LF lines
  // All are asked for under Software\Good. "Orphan" stands before the first header and must not be
  // credited to the section that follows.
  for (const char* name : {"Orphan", "Unterminated", "NoEquals", "BadString", "Trailing", "BadHex",
                           "BadType", "Unknown"}) {
    EXPECT_EQ(registry.FindValue("Software\\Good", name), std::nullopt) << name;
  }
  // A header without its closing bracket does not make a key.
  EXPECT_FALSE(registry.KeyExists("Software\\Broken"));
  EXPECT_EQ(registry.FindValue("Software\\After", "Good")->Text, "still read");
  ASSERT_NE(registry.FindValue("Software\\After", "Half"), std::nullopt);
  // The one byte read before the end of the text is kept, so the value exists as binary data,
  // neither missing nor empty.
  EXPECT_EQ(registry.FindValue("Software\\After", "Half")->Type, Kind::WrongType);
}

TEST(UserRegistry, EmptyAndBinaryInputNeverFail) {
  EXPECT_FALSE(UserRegistry::FromText("").KeyExists("Software"));
  const char raw[] = "\0\xFF[\\\"=\n\\\n@=\n[]\n[\\\\]\n\"x\"=hex(";
  // The noise begins with a NUL, so its length is given explicitly; minus 1 leaves out only the
  // literal's own terminator.
  const std::string noise(raw, sizeof raw - 1);
  UserRegistry registry = UserRegistry::FromText(noise);
  EXPECT_FALSE(registry.KeyExists("Software"));
}

TEST(UserRegistry, RawUtf8TextIsDecoded) {
  UserRegistry registry = UserRegistry::FromText(
      "[Software\\\\Caf\xC3\xA9]\n\"V\"=\"\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\"\n");
  // The hive has a small e-acute in UTF-8, the lookup the capital in Windows-1252 (0xC9): the path
  // is decoded before its case is folded, and folding covers accented letters.
  ASSERT_NE(registry.FindValue("Software\\Caf\xC9", "v"),
            std::nullopt);  // folded with the key case
  // The three bytes E4 B8 AD are one character that Windows-1252 lacks, so they become a single
  // "?".
  EXPECT_EQ(registry.FindValue("Software\\Caf\xE9", "v")->Text, "\xE9t\xE9 ?");
}

// A hive's raw bytes keep every byte that is not valid UTF-8 as Windows-1252, where a file name's
// decoder (utf8.h) writes "?": the two decoders' rules, side by side on the same bytes.
TEST(UserRegistry, HiveBytesAndFileNamesDecodeByTheirOwnRules) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::string InHive;
    std::string AsFileName;
  };
  // Not every invalid form keeps its bytes in a hive. The two surrogate halves are joined into one
  // character, and a code point past the limit is still read as one, so each gives a single "?",
  // where the file name decoder writes one "?" per byte (six and four).
  const Case cases[] = {
      {"valid UTF-8", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9", "\xE9t\xE9"},
      {"a Latin-1 byte", "\xE9t", "\xE9t", "?t"},
      {"a lone continuation byte", "\x80", "\x80", "?"},
      {"an overlong two-byte form", "\xC0\xAF", "\xC0\xAF", "??"},
      {"an overlong three-byte form", "\xE0\x80\x80", "\xE0\x80\x80", "???"},
      {"a cut sequence", "\xE4\xB8", "\xE4\xB8", "??"},
      {"a surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", "?", "??????"},
      {"a code point past U+10FFFF", "\xF4\x90\x80\x80", "?", "????"},
      {"a code point outside the BMP", "\xF0\x9F\x98\x80", "?", "?"},
  };
  for (const Case& c : cases) {
    UserRegistry registry = UserRegistry::FromText("[Key]\n\"V\"=\"" + c.Bytes + "\"\n");
    const std::optional<UserRegValue> value = registry.FindValue("Key", "V");
    ASSERT_TRUE(value.has_value()) << c.What;
    EXPECT_EQ(value->Text, c.InHive) << c.What;
    EXPECT_EQ(Cp1252FromUtf8(c.Bytes), c.AsFileName) << c.What;
  }
}

// A lookup cannot stop at its first match: "A" is "first" until the repeated section, which
// differs in case, replaces it with "second".
TEST(UserRegistry, LaterSectionsAndValuesOfTheSameNameCount) {
  UserRegistry registry = UserRegistry::FromText(
      "[Software\\\\Twice] 1\n"
      "\"A\"=\"first\"\n"
      "\"B\"=\"kept\"\n"
      "[Software\\\\Other] 1\n"
      "\"A\"=\"other key\"\n"
      "[SOFTWARE\\\\twice\\\\] 2\n"  // the same key again, with a trailing backslash
      "\"a\"=\"second\"\n"
      "\"B\"=\"open\n"  // unreadable: the value before it stays
      "[\\\\Software\\\\Deep\\\\\\\\Leaf] 3\n");
  EXPECT_EQ(registry.FindValue("Software\\Twice", "A")->Text, "second");
  EXPECT_EQ(registry.FindValue("Software\\Twice", "B")->Text, "kept");
  // The header's leading backslash does not count either: the path is found without it.
  EXPECT_TRUE(registry.KeyExists("Software\\Deep"));  // a doubled backslash inside the path
  EXPECT_TRUE(registry.KeyExists("Software\\Deep\\\\Leaf"));
  EXPECT_FALSE(registry.KeyExists("Software\\Dee"));
}

// Hands out a text in pieces of at most a few bytes, and fails once a given count is delivered.
class PieceSource : public HiveSource {
 public:
  // The default for failAt lies beyond any position, so such a source never fails.
  PieceSource(std::string text, size_t piece, size_t failAt = std::string::npos)
      : text_(std::move(text)), piece_(piece), failAt_(failAt) {}
  // Rewinds the position only; failAt stays, so each new pass breaks off at the same byte.
  bool Restart() override {
    pos_ = 0;
    return true;
  }
  // Returns the number of bytes copied, 0 at the end of the text and -1 on failure.
  int64_t Read(char* dst, size_t count) override {
    if (pos_ >= failAt_) return -1;
    // The last bound delivers all bytes up to the failure point before the error: with piece 5 and
    // failAt 12, the reads give 5, 5 and 2 bytes, then -1.
    const size_t n = std::min({count, piece_, text_.size() - pos_, failAt_ - pos_});
    std::copy_n(text_.data() + pos_, n, dst);
    pos_ += n;
    return static_cast<int64_t>(n);
  }
  // The full length even when failAt cuts the delivery short.
  int64_t Size() const override { return static_cast<int64_t>(text_.size()); }

 private:
  std::string text_;
  size_t piece_, failAt_;
  size_t pos_ = 0;
};

TEST(UserRegistry, LinesAcrossReadsAreWhole) {
  // With pieces of one byte, each escape, line end and continued hex line is split between reads.
  for (const size_t piece : {1, 2, 3, 7, 64}) {
    SCOPED_TRACE(piece);
    UserRegistry registry(std::make_unique<PieceSource>(kHive, piece));
    // The second pass gets the same answers only if the source is restarted between lookups.
    for (int pass = 0; pass < 2; ++pass) {  // every lookup reads the hive again
      ASSERT_NE(registry.FindValue(kFsxKey, "AppPath"), std::nullopt);
      EXPECT_EQ(registry.FindValue(kFsxKey, "AppPath")->Text,
                "C:\\Program Files\\Microsoft Games\\FSX\\");
      EXPECT_EQ(registry.FindValue(kFsxKey, "BinaryLong")->Type, Kind::WrongType);
      EXPECT_EQ(registry.FindValue(kFsxKey, "")->Text, "default text");
      EXPECT_TRUE(registry.KeyExists("software\\wine\\deep"));
      EXPECT_EQ(registry.FindValue("Software\\Odd[x]", "V")->Text, "odd");
    }
  }
}

TEST(UserRegistry, AHiveThatCannotBeReadToItsEndHoldsNothing) {
  // The read fails after the FSX section, before the last two.
  const size_t failAt = std::string_view(kHive).find("[software");
  // The search above is case-sensitive and passes over "[Software", so the complete FSX section
  // has been delivered by the time the source fails.
  UserRegistry registry(std::make_unique<PieceSource>(kHive, 5, failAt));
  // The value was already seen, but a later section could have replaced it, so a partial hive
  // gives no answer at all.
  EXPECT_EQ(registry.FindValue(kFsxKey, "AppPath"), std::nullopt);
  EXPECT_FALSE(registry.KeyExists(kFsxKey));
  // Even the empty path, the root above all sections, does not exist then.
  EXPECT_FALSE(registry.KeyExists(""));
}

}  // namespace
}  // namespace tarnwick::platform
