#pragma once
// The simulator's install keys for an end-to-end run, set where the program looks for them: on
// POSIX in the user.reg of a Wine prefix, on Windows in the current user's registry, which is put
// back as it was when the object goes.

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/program_runner.h"

namespace tarnwick::app_test {

// The AppPath value of one simulator version's key.
struct AppPathValue {
  std::string Version;    // "9.0" (FS9) or "10.0" (FSX)
  std::string Text;       // a Windows path; its drive "C:" is the prefix's drive_c folder
  bool IsNumber = false;  // a REG_DWORD of 1 instead of the text
};

inline std::string InstallKeyPath(const std::string& version) {
  return "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\" + version;
}

#ifndef _WIN32

// A user.reg in prefix holding exactly the given values.
class InstallKeys {
 public:
  InstallKeys(const fs::path& prefix, const std::vector<AppPathValue>& values) {
    std::string hive = "WINE REGISTRY Version 2\n\n";
    for (const AppPathValue& value : values) {
      hive += "[" + Escaped(InstallKeyPath(value.Version)) + "] 1700000000\n\"AppPath\"=";
      hive += value.IsNumber ? "dword:00000001" : "\"" + Escaped(value.Text) + "\"";
      hive += "\n\n";
    }
    WriteBytes(prefix / "user.reg", hive);
  }

 private:
  // The hive's escapes of backslash and quote.
  static std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
      if (c == '\\' || c == '"') escaped += '\\';
      escaped += c;
    }
    return escaped;
  }
};

#else

// The FS9 and FSX keys of HKEY_CURRENT_USER hold exactly the given AppPath values (with "C:" taken
// as prefix/drive_c) while the object lives; afterwards the keys, their AppPath values and the
// parent keys are as they were.
class InstallKeys {
 public:
  InstallKeys(const fs::path& prefix, const std::vector<AppPathValue>& values) {
    for (const char* key : {"Software\\Microsoft\\Microsoft Games",
                            "Software\\Microsoft\\Microsoft Games\\Flight Simulator"}) {
      parents_.push_back({key, KeyExists(key)});
    }
    for (const char* version : {"9.0", "10.0"}) {
      Saved saved;
      saved.Key = InstallKeyPath(version);
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, saved.Key.c_str(), 0, KEY_ALL_ACCESS, &key) ==
          ERROR_SUCCESS) {
        saved.KeyExisted = true;
        DWORD size = 0;
        if (RegQueryValueExA(key, "AppPath", nullptr, &saved.Type, nullptr, &size) ==
            ERROR_SUCCESS) {
          saved.Data.resize(size);
          saved.HadValue = RegQueryValueExA(key, "AppPath", nullptr, &saved.Type, saved.Data.data(),
                                            &size) == ERROR_SUCCESS;
          saved.Data.resize(size);
          RegDeleteValueA(key, "AppPath");
        }
        RegCloseKey(key);
      }
      saved_.push_back(std::move(saved));
    }
    const std::string driveC = (prefix / "drive_c").string();
    for (const AppPathValue& value : values) {
      std::string text = value.Text;
      if (text.starts_with("C:")) text.replace(0, 2, driveC);
      SetAppPath(InstallKeyPath(value.Version), value.IsNumber, text + '\0');
    }
  }
  ~InstallKeys() {
    for (const Saved& saved : saved_) {
      if (!saved.KeyExisted) {
        RegDeleteKeyA(HKEY_CURRENT_USER, saved.Key.c_str());
        continue;
      }
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, saved.Key.c_str(), 0, KEY_ALL_ACCESS, &key) !=
          ERROR_SUCCESS) {
        continue;
      }
      if (saved.HadValue) {
        RegSetValueExA(key, "AppPath", 0, saved.Type, saved.Data.data(),
                       static_cast<DWORD>(saved.Data.size()));
      } else {
        RegDeleteValueA(key, "AppPath");
      }
      RegCloseKey(key);
    }
    // Deepest first; a parent that holds other keys now stays.
    for (auto parent = parents_.rbegin(); parent != parents_.rend(); ++parent) {
      if (!parent->Existed) RegDeleteKeyA(HKEY_CURRENT_USER, parent->Key.c_str());
    }
  }
  InstallKeys(const InstallKeys&) = delete;
  InstallKeys& operator=(const InstallKeys&) = delete;

 private:
  struct Saved {
    std::string Key;
    bool KeyExisted = false;
    bool HadValue = false;
    DWORD Type = 0;
    std::vector<BYTE> Data;
  };
  struct Parent {
    std::string Key;
    bool Existed = false;
  };

  static bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  // text ends in its NUL.
  static void SetAppPath(const std::string& path, bool isNumber, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot create HKEY_CURRENT_USER\\" << path;
      return;
    }
    const uint32_t one = 1;
    const LSTATUS set = isNumber ? RegSetValueExA(key, "AppPath", 0, REG_DWORD,
                                                  reinterpret_cast<const BYTE*>(&one), sizeof one)
                                 : RegSetValueExA(key, "AppPath", 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(text.data()),
                                                  static_cast<DWORD>(text.size()));
    EXPECT_EQ(set, ERROR_SUCCESS) << "cannot set AppPath of " << path;
    RegCloseKey(key);
  }

  std::vector<Parent> parents_;
  std::vector<Saved> saved_;
};

#endif

}  // namespace tarnwick::app_test
