#include "platform/user_reg.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::platform {
namespace {

using Kind = UserRegValue::Kind;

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
    "\n"
    "[Software\\\\Odd\\[x\\]]\n"
    "\"V\"=\"odd\"\n";

class UserRegistryTest : public ::testing::Test {
 protected:
  UserRegistry hive_ = UserRegistry::Parse(kHive);

  const UserRegValue* Find(const char* name) const { return hive_.FindValue(kFsxKey, name); }
};

TEST_F(UserRegistryTest, ValueKinds) {
  struct Case {
    const char* name;
    Kind kind;
    const char* text;
  };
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
    const UserRegValue* value = Find(c.name);
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(value->Type, c.kind) << c.name;
    if (c.kind == Kind::Text) {
      EXPECT_EQ(value->Text, c.text) << c.name;
    }
  }
}

TEST_F(UserRegistryTest, EscapesDecodeToWindows1252) {
  const UserRegValue* value = Find("Escapes");
  ASSERT_NE(value, nullptr);
  // \x00e9 is e-acute (0xE9), \x20ac the euro sign (0x80), \x4e2d has no Windows-1252 form.
  EXPECT_EQ(value->Text, std::string("q\"b\\t\tn\nr\r|\xE9|\x80|?|"));
  ASSERT_NE(Find("HexShort"), nullptr);
  EXPECT_EQ(Find("HexShort")->Text, "\xE9t\xE9");  // hex escapes end at the first non-digit
  ASSERT_NE(Find("Quoted \"name\""), nullptr);
  EXPECT_EQ(Find("Quoted \"name\"")->Text, "v");
}

TEST_F(UserRegistryTest, NamesIgnoreLetterCase) {
  const UserRegValue* value =
      hive_.FindValue("SOFTWARE\\microsoft\\MICROSOFT GAMES\\flight simulator\\10.0", "APPPATH");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Type, Kind::Text);
  EXPECT_EQ(hive_.FindValue("Software\\Wine\\deep\\leaf", "value")->Text, "leaf");
  EXPECT_EQ(hive_.FindValue("Software\\Odd[x]", "V")->Text, "odd");
  EXPECT_EQ(Find("NoSuchValue"), nullptr);
}

TEST_F(UserRegistryTest, KeysExistAsSectionsOrAboveOne) {
  EXPECT_TRUE(hive_.KeyExists(kFsxKey));
  EXPECT_TRUE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0\\"));
  EXPECT_TRUE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games"));
  EXPECT_TRUE(hive_.KeyExists("software\\wine\\deep"));  // only the leaf has a section
  EXPECT_TRUE(hive_.KeyExists("Software"));
  EXPECT_FALSE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0"));
  EXPECT_FALSE(hive_.KeyExists("Software\\Microsoft\\Microsoft Gam"));  // whole names only
  EXPECT_FALSE(hive_.KeyExists("Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0\\x"));
  // A key without a section of its own holds no values.
  EXPECT_EQ(hive_.FindValue("Software\\Wine", "Value"), nullptr);
}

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
  const UserRegistry registry = UserRegistry::Parse(hive);
  ASSERT_NE(registry.FindValue("Software\\Good", "Good"), nullptr);
  EXPECT_EQ(registry.FindValue("Software\\Good", "Good")->Text, "yes");  // CR LF lines
  for (const char* name : {"Orphan", "Unterminated", "NoEquals", "BadString", "Trailing", "BadHex",
                           "BadType", "Unknown"}) {
    EXPECT_EQ(registry.FindValue("Software\\Good", name), nullptr) << name;
  }
  EXPECT_FALSE(registry.KeyExists("Software\\Broken"));
  EXPECT_EQ(registry.FindValue("Software\\After", "Good")->Text, "still read");
  ASSERT_NE(registry.FindValue("Software\\After", "Half"), nullptr);
  EXPECT_EQ(registry.FindValue("Software\\After", "Half")->Type, Kind::WrongType);
}

TEST(UserRegistry, EmptyAndBinaryInputNeverFail) {
  EXPECT_FALSE(UserRegistry::Parse("").KeyExists("Software"));
  const char raw[] = "\0\xFF[\\\"=\n\\\n@=\n[]\n[\\\\]\n\"x\"=hex(";
  const std::string noise(raw, sizeof raw - 1);
  const UserRegistry registry = UserRegistry::Parse(noise);
  EXPECT_FALSE(registry.KeyExists("Software"));
}

TEST(UserRegistry, RawUtf8TextIsDecoded) {
  const UserRegistry registry =
      UserRegistry::Parse("[Software\\\\Caf\xC3\xA9]\n\"V\"=\"\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\"\n");
  ASSERT_NE(registry.FindValue("Software\\Caf\xC9", "v"), nullptr);  // folded with the key case
  EXPECT_EQ(registry.FindValue("Software\\Caf\xE9", "v")->Text, "\xE9t\xE9 ?");
}

}  // namespace
}  // namespace tarnwick::platform
