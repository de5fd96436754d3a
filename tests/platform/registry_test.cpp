// The registry over a Wine prefix's user.reg, and the translation of drive paths through the
// prefix's drive links. POSIX only; the Win32 backend reads the real registry.
#ifndef _WIN32

#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/env_guard.h"
#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

using test_support::EnvGuard;
using ScratchFolder = test_support::TempFolder;
using State = RegistryAccess::ValueState;

constexpr char kFs9Key[] = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
constexpr char kFsxKey[] = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0";
constexpr char kSdkKey[] = "Software\\Microsoft\\Microsoft Games\\Flight Simulator X SDK\\";

const char kHive[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\10.0] 1700000000\n"
    "\"AppPath\"=\"C:\\\\FSX\\\\\"\n"
    "\"Number\"=dword:0000000a\n"
    "\"Empty\"=\"\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator X SDK\\\\Tools] 1700000000\n"
    "\"Other\"=\"x\"\n";

class RegistryTest : public ::testing::Test {
 protected:
  ScratchFolder prefix_;
  EnvGuard wine_{"WINEPREFIX", prefix_.Folder()};
};

TEST_F(RegistryTest, ReadsKeysAndValuesOfUserReg) {
  prefix_.File("user.reg", kHive);
  RegistryAccess registry;
  EXPECT_EQ(
      [&] {
        std::string text = "unchanged";
        return registry.ReadString("AppPath", text);
      }(),
      State::Missing);  // no open key yet

  ASSERT_TRUE(registry.OpenKey(kFsxKey));
  std::string text;
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Text);
  EXPECT_EQ(text, "C:\\FSX\\");
  EXPECT_EQ(registry.ReadString("apppath", text), State::Text);
  EXPECT_EQ(registry.ReadString("Number", text), State::WrongType);
  EXPECT_EQ(registry.ReadString("Empty", text), State::Missing);
  EXPECT_EQ(registry.ReadString("Absent", text), State::Missing);

  // The SDK key has no section of its own, only one below it; a trailing backslash is allowed.
  EXPECT_TRUE(registry.KeyExists(kSdkKey));
  EXPECT_FALSE(registry.KeyExists(kFs9Key));
  // A failed open and a key test leave the open key as it was.
  EXPECT_FALSE(registry.OpenKey(kFs9Key));
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Text);
  EXPECT_EQ(text, "C:\\FSX\\");
  // Opening another key replaces the open one.
  ASSERT_TRUE(registry.OpenKey("Software\\Microsoft\\Microsoft Games\\Flight Simulator X SDK"));
  EXPECT_EQ(registry.ReadString("AppPath", text), State::Missing);
}

TEST_F(RegistryTest, FallsBackToHomeWhenWinePrefixIsUnset) {
  ScratchFolder home;
  home.File(".wine/user.reg", kHive);
  EnvGuard noPrefix("WINEPREFIX", nullptr);
  EnvGuard homeGuard("HOME", home.Folder());
  RegistryAccess registry;
  EXPECT_TRUE(registry.OpenKey(kFsxKey));
}

TEST_F(RegistryTest, WhatCannotBeReadIsMissing) {
  {
    RegistryAccess registry;  // no user.reg in the prefix
    std::string text;
    EXPECT_FALSE(registry.OpenKey(kFsxKey));
    EXPECT_FALSE(registry.KeyExists(kSdkKey));
    EXPECT_EQ(registry.ReadString("AppPath", text), State::Missing);
  }
  {
    prefix_.Subfolder("user.reg");  // a folder of that name
    RegistryAccess registry;
    EXPECT_FALSE(registry.OpenKey(kFsxKey));
  }
  {
    ScratchFolder fifoPrefix;
    const std::string fifo = fifoPrefix.Path("user.reg");
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    EnvGuard fifoGuard("WINEPREFIX", fifoPrefix.Folder());
    RegistryAccess registry;  // must not wait for a writer
    EXPECT_FALSE(registry.OpenKey(kFsxKey));
  }
  {
    EnvGuard noPrefix("WINEPREFIX", nullptr);
    EnvGuard noHome("HOME", nullptr);
    RegistryAccess registry;
    EXPECT_FALSE(registry.OpenKey(kFsxKey));
    EXPECT_EQ(HostPathFromRegistry("C:\\FSX\\"), "C:/FSX/");
  }
}

TEST_F(RegistryTest, DrivePathsFollowTheDriveLinks) {
  const std::string driveC = prefix_.Subfolder("drive_c");
  const std::string games = prefix_.Subfolder("elsewhere/games");
  prefix_.Subfolder("dosdevices");
  std::filesystem::create_directory_symlink("../drive_c", prefix_.Path("dosdevices/c:"));
  std::filesystem::create_directory_symlink(games, prefix_.Path("dosdevices/d:"));
  const std::string last = prefix_.Subfolder("elsewhere/last");
  std::filesystem::create_directory_symlink(last, prefix_.Path("dosdevices/z:"));
  const std::string realC = std::filesystem::canonical(driveC).string();
  const std::string realD = std::filesystem::canonical(games).string();
  const std::string realZ = std::filesystem::canonical(last).string();

  struct Case {
    const char* registry;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Microsoft Games\\FSX\\", realC + "/Program Files/Microsoft Games/FSX/"},
      {"C:\\FSX", realC + "/FSX"},      // no separator is added
      {"c:\\lower", realC + "/lower"},  // the drive letter's case does not matter
      {"C:\\", realC + "/"},
      {"C:", realC},
      {"D:\\Sim\\", realD + "/Sim/"},
      {"Z:\\Sim\\", realZ + "/Sim/"},  // the last letter, in either case
      {"z:\\Sim", realZ + "/Sim"},
      {"E:\\Sim\\", "E:/Sim/"},  // no link for E:: separators only
      {"Relative\\Sim\\", "Relative/Sim/"},
      {"\\\\server\\share\\", "//server/share/"},
      {"", ""},
      // ".." never climbs above the drive's folder; "." and empty parts are dropped.
      {"C:\\..\\..\\..\\tmp\\x", realC + "/tmp/x"},
      {"C:\\FSX\\..\\..\\Sim\\.\\Scenery\\", realC + "/Sim/Scenery/"},
      {"D:\\Sim\\..\\..", realD + "/"},
      {"C:\\.", realC + "/"},
      {"C:/Games//FSX/", realC + "/Games/FSX/"},
      {"C:..\\FSX", realC + "/FSX"},
      // Windows-1252 text becomes the host's UTF-8.
      {"C:\\FSX \xC4\\", realC + "/FSX \xC3\x84/"},
      {"D:\\\x80 \x9A", realD + "/\xE2\x82\xAC \xC5\xA1"},
      {"Relative\\\xE9", "Relative/\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostPathFromRegistry(c.registry), c.host) << c.registry;
  }
}

TEST_F(RegistryTest, PartsResolveWithoutRegardToCase) {
  prefix_.Subfolder("drive_c/Program Files/Microsoft Games/FSX");
  prefix_.Subfolder("drive_c/Jeux \xC3\x89lite");  // Jeux Élite
  prefix_.Subfolder("drive_c/\xC5\xA0koda");       // Škoda
  prefix_.Subfolder("drive_c/Sim");
  prefix_.Subfolder("drive_c/SIM");
  prefix_.Subfolder("drive_c/sIm");
  prefix_.File("drive_c/Games/readme.TXT");
  const std::string c = prefix_.Path("drive_c");
  struct Case {
    const char* registry;
    std::string host;
  };
  const Case cases[] = {
      {"c:\\program files\\MICROSOFT GAMES\\fsx\\", c + "/Program Files/Microsoft Games/FSX/"},
      {"C:\\JEUX \xE9LITE", c + "/Jeux \xC3\x89lite"},  // é matches É
      {"C:\\\x9Akoda\\", c + "/\xC5\xA0koda/"},         // š matches Š
      {"C:\\sIm", c + "/sIm"},                          // the exact spelling first,
      {"C:\\sim", c + "/SIM"},                          // else the first in byte order
      {"C:\\games\\README.txt", c + "/Games/readme.TXT"},
      // What does not exist keeps its spelling, and so does everything below it.
      {"C:\\Program Files\\missing\\Deeper\\", c + "/Program Files/missing/Deeper/"},
      {"C:\\nowhere\\fsx", c + "/nowhere/fsx"},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(HostPathFromRegistry(t.registry), t.host) << t.registry;
  }
}

// The reports show the registry's spelling of each part below the drive's folder, while the host
// path takes the spelling found on disk; "." and ".." are read alike in both.
TEST_F(RegistryTest, ShownPathKeepsTheRegistrysSpelling) {
  prefix_.Subfolder("drive_c/Program Files/Microsoft Games/FSX");
  prefix_.Subfolder("drive_c/Jeux \xC3\x89lite");  // Jeux Élite
  const std::string c = prefix_.Path("drive_c");
  struct Case {
    const char* registry;
    std::string host;
    std::string shown;
  };
  const Case cases[] = {
      {"c:\\fsx", c + "/fsx", c + "/fsx"},  // not there: both as spelt
      {"c:\\program files\\MICROSOFT GAMES\\fsx\\", c + "/Program Files/Microsoft Games/FSX/",
       c + "/program files/MICROSOFT GAMES/fsx/"},
      {"C:\\JEUX \xE9LITE\\.\\x\\..", c + "/Jeux \xC3\x89lite", c + "/JEUX \xC3\xA9LITE"},
      {"C:\\", c + "/", c + "/"},
      {"C:", c, c},
      {"Relative\\Sim\\", "Relative/Sim/", "Relative/Sim/"},
  };
  for (const Case& t : cases) {
    const RegistryPath path = PathFromRegistry(t.registry);
    EXPECT_EQ(path.Host, t.host) << t.registry;
    EXPECT_EQ(path.Shown, t.shown) << t.registry;
  }
}

TEST_F(RegistryTest, DriveCFallsBackToDriveC) {
  // No dosdevices folder at all, as in a prefix copied without its links.
  const std::string prefix = prefix_.Folder().substr(0, prefix_.Folder().size() - 1);
  EXPECT_EQ(HostPathFromRegistry("C:\\FSX\\"), prefix + "/drive_c/FSX/");
  EXPECT_EQ(HostPathFromRegistry("D:\\FSX\\"), "D:/FSX/");
}

// The two guards against a hive far larger than any real one (16 MiB), each on its own: a hive
// larger at open is refused even should it shrink before it is read, and a pass that reads more
// than that fails even when the hive was small at open. The registry reads through the handle it
// opened, so what happens to the file in between is what its lookups see.
class HiveLimitTest : public RegistryTest {
 protected:
  static constexpr uintmax_t kPastTheLimit = 17 * 1024 * 1024;
  std::string Hive() const { return prefix_.Path("user.reg"); }
  // Appends newlines, then text, to the hive.
  void Append(uintmax_t newlines, const std::string& text) const {
    std::ofstream out(Hive(), std::ios::binary | std::ios::app);
    const std::string block(1024 * 1024, '\n');
    for (uintmax_t left = newlines; left > 0; left -= std::min<uintmax_t>(left, block.size())) {
      out.write(block.data(),
                static_cast<std::streamsize>(std::min<uintmax_t>(left, block.size())));
    }
    out << text;
  }
};

TEST_F(HiveLimitTest, AHiveLargerAtOpenIsRefusedThoughItShrinks) {
  prefix_.File("user.reg", kHive);
  const uintmax_t size = std::filesystem::file_size(Hive());
  std::filesystem::resize_file(Hive(), kPastTheLimit);  // zeros after the hive
  {
    RegistryAccess registry;
    std::filesystem::resize_file(Hive(), size);
    EXPECT_FALSE(registry.OpenKey(kFsxKey));
    EXPECT_FALSE(registry.KeyExists(kSdkKey));
  }
  RegistryAccess afterwards;  // the hive as it is now
  EXPECT_TRUE(afterwards.OpenKey(kFsxKey));
}

TEST_F(HiveLimitTest, AHiveThatGrowsPastTheLimitAfterItIsOpenedIsMissing) {
  prefix_.File("user.reg", "WINE REGISTRY Version 2\n");
  {
    RegistryAccess registry;  // growth within the limit is read
    Append(1024, kHive);
    EXPECT_TRUE(registry.OpenKey(kFsxKey));
  }
  prefix_.File("user.reg", "WINE REGISTRY Version 2\n");
  RegistryAccess registry;
  Append(kPastTheLimit, kHive);
  EXPECT_FALSE(registry.OpenKey(kFsxKey));
  EXPECT_FALSE(registry.KeyExists(kSdkKey));
}

}  // namespace
}  // namespace tarnwick::platform

#endif
