#pragma once
// Read-only access to the current user's registry: a root key (HKEY_CURRENT_USER) and at most one
// open key, closed when the object is freed. On POSIX the registry is the Wine prefix's user.reg
// ($WINEPREFIX, else $HOME/.wine), opened once and read from its start by each lookup; what
// cannot be read, and a file far larger than any real one, counts as missing.

#include <memory>
#include <string>
#include <string_view>

namespace tarnwick::platform {

class RegistryAccess {
 public:
  RegistryAccess();
  ~RegistryAccess();
  RegistryAccess(const RegistryAccess&) = delete;
  RegistryAccess& operator=(const RegistryAccess&) = delete;

  // Opens path (below the root, no leading backslash) for reading; on success it becomes the open
  // key, replacing (and closing) the one before. On failure the open key stays as it was.
  bool OpenKey(std::string_view path);
  // Whether path can be opened for reading; the key is closed again at once.
  bool KeyExists(std::string_view path);

  enum class ValueState {
    Missing,    // no open key, no such value, or a value whose data size is 0
    Text,       // REG_SZ or REG_EXPAND_SZ (taken unexpanded): text up to the first NUL
    WrongType,  // any other type with data
  };
  ValueState ReadString(std::string_view name, std::string& text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Where the registry is read from, for a person told that nothing was found there. Windows: the
// current user's registry. POSIX: the Wine prefix's user.reg, and why it cannot be read when it
// cannot.
std::string RegistryWhereText();

// A path read from the registry (Windows-1252) as a host path. Windows: unchanged. POSIX: a drive
// path such as "C:\Program Files\Sim" is translated through the Wine prefix's drive links
// (dosdevices/c:, with drive_c as the fallback for C:) into UTF-8 with "/" as separator: "." and
// empty parts are dropped, ".." never climbs above the drive's folder, and each part that is not
// there as spelt takes the name of the entry that is the same without regard to letter case (the
// first in byte order when several are). A trailing separator is kept. Other text is returned in
// UTF-8 with "\" as "/".
std::string HostPathFromRegistry(const std::string& path);

// A path read from the registry as the host's calls take it and as the reports show it.
struct RegistryPath {
  std::string Host;  // HostPathFromRegistry's
  // Windows: as it is. POSIX: Host with each part below the drive's folder as the registry spells
  // it (in UTF-8), where Host has the spelling found on disk: the reports show what Windows shows,
  // in the host's form.
  std::string Shown;
};
RegistryPath PathFromRegistry(const std::string& path);

}  // namespace tarnwick::platform
