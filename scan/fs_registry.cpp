/*
 * Reads each simulator version's install folder from its own registry key, all within the
 * constructor, and keeps it in a host form and a shown form. A version counts as found only when
 * its host path comes back non-empty.
 */
#include "scan/fs_registry.h"

#include <utility>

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
  platform::RegistryPath fs9 = ReadAppPath(kFS9Key, FS9Finding);
  platform::RegistryPath fsx = ReadAppPath(kFSXKey, FSXFinding);
  SDKInstalled = KeyExists(kSDKKey);
  // Testing the path, not the finding, keeps bit and folder in step: neither is set without the
  // other.
  if (!fs9.Host.empty()) {
    Versions.set(kFS9);
    FS9Path = WithTrailingSeparator(std::move(fs9.Host));
    FS9ShownPath = WithTrailingSeparator(std::move(fs9.Shown));
  }
  if (!fsx.Host.empty()) {
    Versions.set(kFSX);
    FSXPath = WithTrailingSeparator(std::move(fsx.Host));
    FSXShownPath = WithTrailingSeparator(std::move(fsx.Shown));
  }
}

platform::RegistryPath TFSRegistry::ReadAppPath(std::string_view keyPath, Finding& finding) {
  // A key that does not open leaves the one before open: its values must not be read here.
  finding = Finding::NoKey;
  if (!OpenKey(keyPath)) return {};
  // Set ahead of the read, because the Missing case returns without touching it again.
  finding = Finding::NoValue;
  std::string text;
  switch (ReadString(kAppPathValue, text)) {
    case ValueState::Missing:
      return {};
    case ValueState::Text:
      finding = text.empty() ? Finding::NoValue : Finding::Path;
      return text.empty() ? platform::RegistryPath{} : platform::PathFromRegistry(text);
    case ValueState::WrongType:
      break;
  }
  // Reached only from WrongType; thrown out of the constructor, it leaves no object behind.
  throw platform::FatalError("registry value \"" + std::string(kAppPathValue) +
                             "\" of HKEY_CURRENT_USER\\" + std::string(keyPath) +
                             " is not a string");
}

}  // namespace tarnwick
