#pragma once
// The install lookup: the FS9 and FSX install folders and the FSX SDK, from the current user's
// registry.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tarnwick {

class TFSRegistry : public platform::RegistryAccess {
 public:
  // Does the whole lookup. Throws platform::FatalError when an "AppPath" value is not a string.
  TFSRegistry();

  // Install folders as host paths ending in the host separator; empty when not installed.
  std::string FS9Path;
  std::string FSXPath;
  // The same folders as the reports show them (platform::RegistryPath), ending in the separator.
  std::string FS9ShownPath;
  std::string FSXShownPath;
  bool SDKInstalled = false;
  // The versions found: 9 exactly when FS9Path is set, 10 exactly when FSXPath is set.
  std::bitset<256> Versions;

  // What the lookup met of a version's key, for a person told that nothing was found.
  // NoValue: no "AppPath", or an empty one (which Wine's registry file cannot tell apart).
  enum class Finding : uint8_t { NoKey, NoValue, Path };
  Finding FS9Finding = Finding::NoKey;
  Finding FSXFinding = Finding::NoKey;
  // The keys, below HKEY_CURRENT_USER.
  static const std::string_view kFS9KeyPath;
  static const std::string_view kFSXKeyPath;

 private:
  // "AppPath" of the key at keyPath, or empty when the key or the value is missing.
  platform::RegistryPath ReadAppPath(std::string_view keyPath, Finding& finding);
};

}  // namespace tarnwick
