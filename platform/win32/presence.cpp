#include <string>
#include <string_view>

#include "platform/name_case.h"
#include "platform/presence.h"
#include "platform/utf8.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

// Windows matches names without regard to case itself: each question is a query of the path, and
// nothing needs keeping.
struct PresenceFolder::Listing {};

PresenceFolder::PresenceFolder(Key, std::string path, uint64_t serial)
    : path_(std::move(path)), serial_(serial) {}
PresenceFolder::~PresenceFolder() = default;

void PresenceFolder::Prepare() const {}

namespace {

bool IsFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/") == std::string_view::npos && !win32::HoldsNul(name);
}

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

// The host ran short of something the query needs: the same question may be answered later.
bool IsShortage(DWORD error) {
  switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_COMMITMENT_LIMIT:
      return true;
    default:
      return false;
  }
}

// Two name parts as Windows compares file names (ANSI names, upper-cased as NTFS does).
bool SameName(std::string_view a, std::string_view b) {
  return SameNameIgnoringCase(Utf8FromCp1252(a), Utf8FromCp1252(b));
}

}  // namespace

Presence PresenceFolder::Holds(std::string_view name) const {
  if (!IsFileName(name) || win32::HoldsNul(path_)) return Presence::Absent;
  // The attribute query (which carries the last-write time) takes no wildcards, so a name holding
  // "*" or "?" is never taken for some other file.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExA(InFolder(path_, name).c_str(), GetFileExInfoStandard, &data)) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? Presence::Present
                                                                   : Presence::Absent;
  }
  const DWORD error = GetLastError();
  if (!IsShortage(error)) return Presence::Absent;
  NoteUnknown(error);
  return Presence::Unknown;
}

std::string PresenceFolder::UnknownReason() const {
  const uint32_t error = unknownError_.load(std::memory_order_relaxed);
  return error == 0 ? std::string() : win32::ErrorText(error);
}

std::string PresenceFolder::SameStem(std::string_view name) const {
  if (!IsFileName(name) || win32::HoldsNul(path_)) return {};
  if (name.find_first_of("*?") != std::string_view::npos) return {};
  const size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA(InFolder(path_, std::string(stem) + ".*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return {};
  std::string other;
  // The pattern matches short names too, and a name without an extension: each found name is
  // taken apart again.
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::string_view entry = found.cFileName;
    const size_t entryDot = entry.rfind('.');
    if (entryDot == std::string_view::npos || !SameName(entry.substr(0, entryDot), stem) ||
        SameName(entry.substr(entryDot + 1), extension)) {
      continue;
    }
    other = entry;
    break;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return other;
}

}  // namespace tarnwick::platform
