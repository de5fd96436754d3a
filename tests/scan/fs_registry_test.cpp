#include "scan/fs_registry.h"

#include <gtest/gtest.h>

// The install lookup is tested on POSIX, where the registry is a Wine prefix's user.reg that a
// test can write.
#ifndef _WIN32

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/fatal.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using TempDir = test_support::TempFolder;

using ScopedEnv = test_support::EnvGuard;

constexpr const char* kFS9Section =
    R"([Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0] 1700000000)";
constexpr const char* kFSXSection =
    R"([Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1700000000)";
constexpr const char* kSDKSection =
    R"([Software\\Microsoft\\Microsoft Games\\Flight Simulator X SDK] 1700000000)";

std::string Key(const char* section, const std::string& values) {
  return std::string(section) + "\n" + values + "\n\n";
}

// A throwaway Wine prefix holding user.reg with the given keys, used as WINEPREFIX.
class WinePrefix {
 public:
  explicit WinePrefix(const std::string& keys) : env_("WINEPREFIX", dir_.Root().string()) {
    WriteHive("", "", 0, keys);
  }
  // user.reg as the header, before, filler repeated count times, then after: a large hive written
  // piece by piece, so that the test process never holds it. Returns the file's size.
  uintmax_t WriteHive(const std::string& before, const std::string& filler, size_t count,
                      const std::string& after) const {
    const fs::path hive = dir_.Root() / "user.reg";
    {
      std::ofstream out(hive, std::ios::binary | std::ios::trunc);
      out << "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
          << before;
      for (size_t i = 0; i < count; ++i) out << filler;
      out << after;
    }
    return fs::file_size(hive);
  }
  // Makes a folder below drive_c.
  void Folder(const std::string& below) const {
    fs::create_directories(dir_.Root() / "drive_c" / below);
  }
  // Where a registry path on drive C: lies on the host.
  std::string DriveC(const std::string& below) const {
    return (dir_.Root() / "drive_c").string() + "/" + below;
  }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

struct LookupCase {
  const char* Name;
  std::string Keys;
  std::string FS9Below;  // expected FS9Path below drive_c, or "-" for empty
  std::string FSXBelow;
  bool SDK;
};

TEST(FSRegistryTest, FindsInstallFoldersAndSdk) {
  const std::string fs9 = Key(kFS9Section, R"("AppPath"="C:\\Games\\FS9")");
  const std::string fsx = Key(kFSXSection, R"("AppPath"="C:\\Games\\FSX\\")");
  const LookupCase cases[] = {
      {"nothing installed", "", "-", "-", false},
      {"only FS9", fs9, "Games/FS9/", "-", false},
      {"only FSX", fsx, "-", "Games/FSX/", false},
      {"both", fs9 + fsx, "Games/FS9/", "Games/FSX/", false},
      {"empty value", fs9 + Key(kFSXSection, R"("AppPath"="")"), "Games/FS9/", "-", false},
      {"absent value", fs9 + Key(kFSXSection, R"("Other"="C:\\FSX")"), "Games/FS9/", "-", false},
      {"expandable string taken unexpanded", Key(kFSXSection, R"("AppPath"=str(2):"C:\\X%Y%")"),
       "-", "X%Y%/", false},
      {"SDK key", fs9 + Key(kSDKSection, R"("SDKPath"="C:\\SDK")"), "Games/FS9/", "-", true},
      {"SDK key without values", Key(kSDKSection, ""), "-", "-", true},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const WinePrefix prefix(c.Keys);
    const TFSRegistry registry;
    EXPECT_EQ(registry.FS9Path, c.FS9Below == "-" ? "" : prefix.DriveC(c.FS9Below));
    EXPECT_EQ(registry.FSXPath, c.FSXBelow == "-" ? "" : prefix.DriveC(c.FSXBelow));
    EXPECT_EQ(registry.Versions.test(9), c.FS9Below != "-");
    EXPECT_EQ(registry.Versions.test(10), c.FSXBelow != "-");
    EXPECT_EQ(registry.Versions.count(), (c.FS9Below != "-") + (c.FSXBelow != "-"));
    EXPECT_EQ(registry.SDKInstalled, c.SDK);
  }
}

TEST(FSRegistryTest, MissingPrefixMeansNothingInstalled) {
  TempDir empty;
  const ScopedEnv env("WINEPREFIX", (empty.Root() / "absent").string());
  const TFSRegistry registry;
  EXPECT_EQ(registry.FS9Path, "");
  EXPECT_EQ(registry.FSXPath, "");
  EXPECT_TRUE(registry.Versions.none());
  EXPECT_FALSE(registry.SDKInstalled);
}

TEST(FSRegistryTest, AppPathOfAnotherTypeIsFatalAndNamesTheValue) {
  const std::string wrongValues[] = {R"("AppPath"=dword:00000001)", R"("AppPath"=hex:43,3a)"};
  for (const std::string& value : wrongValues) {
    SCOPED_TRACE(value);
    const WinePrefix prefix(Key(kFS9Section, R"("AppPath"="C:\\FS9")") + Key(kFSXSection, value));
    try {
      const TFSRegistry registry;
      ADD_FAILURE() << "no error";
    } catch (const platform::FatalError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("\"AppPath\""), std::string::npos) << message;
      EXPECT_NE(message.find("10.0"), std::string::npos) << message;
    }
  }
}

TEST(FSRegistryTest, TranslatesAppPathLikeWindows) {
  struct Case {
    const char* Name;
    const char* Value;   // as user.reg holds it
    const char* Folder;  // made below drive_c, or null
    const char* Below;   // expected FSXPath below drive_c
  };
  const Case cases[] = {
      {"dot-dot stops at the drive's folder", R"(C:\\..\\..\\..\\tmp\\x)", nullptr, "tmp/x/"},
      {"escaped non-ASCII name in UTF-8", R"(C:\\FSX \x00c4)", "FSX \xC3\x84", "FSX \xC3\x84/"},
      {"raw non-ASCII name in UTF-8", "C:\\\\FSX \xC3\x84", "FSX \xC3\x84", "FSX \xC3\x84/"},
      {"letter case of an existing folder", R"(c:\\fsx)", "FSX", "FSX/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const WinePrefix prefix(Key(kFSXSection, std::string("\"AppPath\"=\"") + c.Value + "\""));
    if (c.Folder) prefix.Folder(c.Folder);
    const TFSRegistry registry;
    EXPECT_EQ(registry.FSXPath, prefix.DriveC(c.Below));
  }
}

// The peak memory of one install lookup, taken in a child process so that nothing the test process
// did before counts: the child's growth above the resident size it started with.
struct LookupFootprint {
  bool AsExpected = false;  // FSXPath was the one expected
  long GrowthKiB = -1;
  long PeakKiB = -1;
};

LookupFootprint MeasureLookup(const std::string& expectedFsx) {
  LookupFootprint footprint;
  int channel[2];
  if (pipe(channel) != 0) return footprint;
  const pid_t child = fork();
  if (child < 0) return footprint;
  if (child == 0) {
    close(channel[0]);
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    int status = 2;
    try {
      const TFSRegistry registry;
      status = registry.FSXPath == expectedFsx ? 0 : 1;
    } catch (...) {
    }
    const long startKiB = start.ru_maxrss;
    if (write(channel[1], &startKiB, sizeof startKiB) != sizeof startKiB) status = 3;
    _exit(status);
  }
  close(channel[1]);
  long startKiB = 0;
  const bool reported = read(channel[0], &startKiB, sizeof startKiB) == sizeof startKiB;
  close(channel[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !reported) return footprint;
  footprint.AsExpected = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  footprint.PeakKiB = usage.ru_maxrss;
  footprint.GrowthKiB = usage.ru_maxrss - startKiB;
  return footprint;
}

TEST(FSRegistryTest, LookupMemoryStaysBoundedByTheFile) {
  const std::string fsx = "\n" + Key(kFSXSection, R"("AppPath"="C:\\FSX\\")");
  struct Case {
    const char* Name;
    std::string Before, Filler;
    size_t Count;
    bool Found;
  };
  const Case cases[] = {
      // A key path of 180 KiB, of one-letter names; the key after it must still be read.
      {"deep key", "[", "a\\\\", 60 * 1024, true},
      {"blank lines", "", "\n", 15 * 1024 * 1024, true},
      {"larger than any real hive", "", "\n", 17 * 1024 * 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const WinePrefix prefix("");
    const std::string after = (c.Before == "[" ? "] 1700000000\n" : "") + fsx;
    const uintmax_t size = prefix.WriteHive(c.Before, c.Filler, c.Count, after);
    const LookupFootprint footprint = MeasureLookup(c.Found ? prefix.DriveC("FSX/") : "");
    EXPECT_TRUE(footprint.AsExpected);
    ASSERT_GE(footprint.GrowthKiB, 0);
    // A few MiB above the file's size, whatever the file holds; the allowance leaves room for the
    // sanitizers' own bookkeeping (about 2 MiB, 4 MiB with the deep key).
    const long boundKiB = static_cast<long>(size / 1024) + 8 * 1024;
    EXPECT_LT(footprint.GrowthKiB, boundKiB)
        << "file " << size / 1024 << " KiB, peak " << footprint.PeakKiB << " KiB";
  }
}

}  // namespace
}  // namespace tarnwick

#endif
