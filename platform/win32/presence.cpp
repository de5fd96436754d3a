#include "platform/presence.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

// Windows matches names without regard to case itself; nothing needs keeping.
struct PresenceTest::Cache {};

PresenceTest::PresenceTest() = default;
PresenceTest::~PresenceTest() = default;

bool PresenceTest::FileExists(const std::string& path) {
  if (win32::HoldsNul(path)) return false;
  // The attribute query (which carries the last-write time) takes no wildcards, so a name holding
  // "*" or "?" is never taken for some other file.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tarnwick::platform
