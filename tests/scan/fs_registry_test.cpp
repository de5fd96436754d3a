#include "scan/fs_registry.h"

#include <gtest/gtest.h>

// The install lookup is tested on POSIX, where the registry is a Wine prefix's user.reg that a
// test can write.
#ifndef _WIN32

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/fatal.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (;;) {
      path_ = fs::temp_directory_path() / ("tarnwick-reg-" + std::to_string(random()));
      if (fs::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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
  explicit WinePrefix(const std::string& keys) : env_("WINEPREFIX", dir_.Path().string()) {
    std::ofstream(dir_.Path() / "user.reg", std::ios::binary)
        << "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
        << keys;
  }
  // Where a registry path on drive C: lies on the host.
  std::string DriveC(const std::string& below) const {
    return (dir_.Path() / "drive_c").string() + "/" + below;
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
  const ScopedEnv env("WINEPREFIX", (empty.Path() / "absent").string());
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

}  // namespace
}  // namespace tarnwick

#endif
