#include "platform/presence.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

// Windows matches names without regard to case itself: each question is a query of the path, and
// nothing needs keeping.
struct PresenceFolder::Listing {};

PresenceFolder::PresenceFolder(Key, std::string path, uint64_t serial)
    : path_(std::move(path)), serial_(serial) {}
PresenceFolder::~PresenceFolder() = default;

bool PresenceFolder::HoldsFile(std::string_view name) const {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("\\/") != std::string_view::npos || win32::HoldsNul(name)) return false;
  if (win32::HoldsNul(path_)) return false;
  std::string path = path_;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  // The attribute query (which carries the last-write time) takes no wildcards, so a name holding
  // "*" or "?" is never taken for some other file.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tarnwick::platform
