#include "scan/fs_registry.h"

#include "platform/fatal.h"
#include "scan/file_search.h"

namespace tarnwick {

namespace {

// Below HKEY_CURRENT_USER; the paths start at the root key, not at the key opened before.
constexpr std::string_view kFS9Key = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
constexpr std::string_view kFSXKey = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0";
constexpr std::string_view kSDKKey =
    "Software\\Microsoft\\Microsoft Games\\Flight Simulator X SDK\\";
constexpr std::string_view kAppPathValue = "AppPath";

constexpr size_t kFS9 = 9;
constexpr size_t kFSX = 10;

}  // namespace

const std::string_view TFSRegistry::kFS9KeyPath = kFS9Key;
const std::string_view TFSRegistry::kFSXKeyPath = kFSXKey;

TFSRegistry::TFSRegistry() {
  FS9Path = ReadAppPath(kFS9Key, FS9Finding);
  FSXPath = ReadAppPath(kFSXKey, FSXFinding);
  SDKInstalled = KeyExists(kSDKKey);
  if (!FS9Path.empty()) {
    Versions.set(kFS9);
    FS9Path = WithTrailingSeparator(FS9Path);
  }
  if (!FSXPath.empty()) {
    Versions.set(kFSX);
    FSXPath = WithTrailingSeparator(FSXPath);
  }
}

std::string TFSRegistry::ReadAppPath(std::string_view keyPath, Finding& finding) {
  // A key that does not open leaves the one before open: its values must not be read here.
  finding = Finding::NoKey;
  if (!OpenKey(keyPath)) return {};
  finding = Finding::NoValue;
  std::string text;
  switch (ReadString(kAppPathValue, text)) {
    case ValueState::Missing:
      return {};
    case ValueState::Text:
      finding = text.empty() ? Finding::NoValue : Finding::Path;
      return text.empty() ? text : platform::HostPathFromRegistry(text);
    case ValueState::WrongType:
      break;
  }
  throw platform::FatalError("registry value \"" + std::string(kAppPathValue) +
                             "\" of HKEY_CURRENT_USER\\" + std::string(keyPath) +
                             " is not a string");
}

}  // namespace tarnwick
