#pragma once
// The install lookup: the FS9 and FSX install folders and the FSX SDK, from the current user's
// registry.

#include <bitset>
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

 private:
  // "AppPath" of the key at keyPath, or empty when the key or the value is missing.
  platform::RegistryPath ReadAppPath(std::string_view keyPath);
};

}  // namespace tarnwick
