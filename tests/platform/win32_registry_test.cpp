/*
 * Checks registry reading against real keys of the current user. Each test owns a fresh key,
 * writes raw values into it with a chosen type and exact bytes, then reads them back through the
 * access object under test. The outcomes are text, missing or wrong type. Later tests cover which
 * key stays open after a failed open, a second open or a mere existence check.
 */
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "tests/platform/win32_test_support.h"

namespace tarnwick::platform {
namespace {

using State = RegistryAccess::ValueState;

// A unique key below HKCU\Software\TarnwickTest, deleted with everything below it.
class TestKey {
 public:
  // Process id and tick count keep parallel or repeated runs apart. If creation fails, the handle
  // stays null and Valid reports it.
  TestKey() {
    path_ = "Software\\TarnwickTest\\" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64());
    RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
  }
  // The handle is closed before the tree is deleted, which also removes subkeys made by Set.
  ~TestKey() {
    RegCloseKey(key_);
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\TarnwickTest");  // only when empty
  }
  // A copy would close the same handle and delete the same key a second time.
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  const std::string& Path() const { return path_; }
  bool Valid() const { return key_ != nullptr; }

  // Stores exactly the bytes of data and adds no terminator, so callers write the NUL themselves
  // or leave it out on purpose. With subKey the value goes into that key below the test key,
  // created if absent.
  void Set(const char* name, DWORD type, const std::string& data, const char* subKey = nullptr) {
    HKEY target = key_;
    if (subKey != nullptr) {
      RegCreateKeyExA(key_, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr);
    }
    RegSetValueExA(target, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    // The test key's own handle must stay open for later calls.
    if (target != key_) RegCloseKey(target);
  }

 private:
  std::string path_;
  HKEY key_ = nullptr;
};

class Win32RegistryTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a key.
  void SetUp() override { ASSERT_TRUE(key_.Valid()); }
  TestKey key_;
};

TEST_F(Win32RegistryTest, ReadsValuesByType) {
  using namespace std::string_literals;
  // The s suffix keeps the NULs inside the data; a plain literal would end at the first one.
  key_.Set("Plain", REG_SZ, "C:\\Sim\\FSX\0"s);
  key_.Set("Expand", REG_EXPAND_SZ, "%ProgramFiles%\\Sim\0"s);
  key_.Set("Unterminated", REG_SZ, "D:\\Games"s);
  key_.Set("EmbeddedNul", REG_SZ, "ab\0cd\0"s);
  key_.Set("EmptyText", REG_SZ, "\0"s);
  key_.Set("NoData", REG_SZ, ""s);
  key_.Set("Number", REG_DWORD, "\x09\0\0\0"s);
  key_.Set("Bytes", REG_BINARY, "\x01\x02"s);
  key_.Set("NoBytes", REG_BINARY, ""s);
  key_.Set("Multi", REG_MULTI_SZ, "a\0b\0\0"s);

  struct Case {
    const char* name;
    State state;
    const char* text;
  };
  // Size is judged before type: "NoBytes" is binary but empty, so it is missing, not of the wrong
  // type. "EmptyText" holds one NUL byte and so counts as text of length 0.
  const Case cases[] = {
      {"Plain", State::Text, "C:\\Sim\\FSX"},
      {"Expand", State::Text, "%ProgramFiles%\\Sim"},  // not expanded
      {"Unterminated", State::Text, "D:\\Games"},
      {"EmbeddedNul", State::Text, "ab"},  // up to the first NUL
      {"EmptyText", State::Text, ""},
      {"NoData", State::Missing, ""},  // data size 0
      {"Number", State::WrongType, ""},
      {"Bytes", State::WrongType, ""},
      {"NoBytes", State::Missing, ""},
      {"Multi", State::WrongType, ""},
      {"Absent", State::Missing, ""},
      {"plain", State::Text, "C:\\Sim\\FSX"},  // value names ignore case
  };
  RegistryAccess registry;
  ASSERT_TRUE(registry.OpenKey(key_.Path()));
  for (const Case& c : cases) {
    // The old content must be gone even when the read fails, since those rows expect an empty
    // text.
    std::string text = "stale";
    EXPECT_EQ(registry.ReadString(c.name, text), c.state) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST_F(Win32RegistryTest, NoOpenKeyReadsAsMissing) {
  // The value exists, so missing can only mean that no key is open, first before any open and then
  // after a failed one.
  key_.Set("AppPath", REG_SZ, "C:\\Sim");
  RegistryAccess registry;
  std::string text;
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Missing);
  EXPECT_FALSE(registry.OpenKey(key_.Path() + "\\Absent"));
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Missing);
}

TEST_F(Win32RegistryTest, FailedOpenKeepsTheOpenKey) {
  key_.Set("AppPath", REG_SZ, "C:\\First");
  RegistryAccess registry;
  ASSERT_TRUE(registry.OpenKey(key_.Path()));
  EXPECT_FALSE(registry.OpenKey(key_.Path() + "\\Absent"));
  // Cut at the NUL, this path would name the test key and the open would succeed.
  EXPECT_FALSE(registry.OpenKey(key_.Path() + std::string(1, '\0') + "\\Absent"));
  std::string text;
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Text);
  EXPECT_EQ(text, "C:\\First");
  // Length 9 covers the 7 letters, the NUL and the "x"; a name cut at the NUL would find the
  // value.
  EXPECT_EQ(registry.ReadString(std::string("AppPath\0x", 9), text), State::Missing);
}

TEST_F(Win32RegistryTest, OpenReplacesTheOpenKey) {
  key_.Set("AppPath", REG_SZ, "C:\\First");
  // Both keys hold the same value name, so the text read tells which key is open.
  key_.Set("AppPath", REG_SZ, "C:\\Second", "Inner");
  RegistryAccess registry;
  ASSERT_TRUE(registry.OpenKey(key_.Path()));
  ASSERT_TRUE(registry.OpenKey(key_.Path() + "\\inner"));  // key names ignore case
  std::string text;
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Text);
  EXPECT_EQ(text, "C:\\Second");
}

TEST_F(Win32RegistryTest, KeyExistsLeavesTheOpenKeyAlone) {
  key_.Set("AppPath", REG_SZ, "C:\\First");
  key_.Set("Other", REG_SZ, "C:\\Inner", "Inner");
  RegistryAccess registry;
  ASSERT_TRUE(registry.OpenKey(key_.Path()));
  EXPECT_TRUE(registry.KeyExists(key_.Path() + "\\Inner"));
  EXPECT_FALSE(registry.KeyExists(key_.Path() + "\\Absent"));
  std::string text;
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Text);
  EXPECT_EQ(text, "C:\\First");
  // On this platform the path comes back unchanged.
  EXPECT_EQ(HostPathFromRegistry("C:\\Program Files\\Sim"), "C:\\Program Files\\Sim");
}

}  // namespace
}  // namespace tarnwick::platform

#endif  // _WIN32
