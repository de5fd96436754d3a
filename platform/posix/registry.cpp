#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "platform/file.h"
#include "platform/registry.h"
#include "platform/user_reg.h"

namespace tarnwick::platform {

namespace {
// A hive far larger than any real one is taken as unreadable rather than held in memory.
constexpr int64_t kLargestHive = 256 * 1024 * 1024;

// $WINEPREFIX, else $HOME/.wine, without a trailing separator; empty when neither is set.
std::string WinePrefix() {
  std::string prefix;
  if (const char* wine = std::getenv("WINEPREFIX"); wine && *wine) {
    prefix = wine;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    prefix = std::string(home) + "/.wine";
  }
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  return prefix;
}

std::optional<std::string> ReadWhole(const std::string& path) {
  std::unique_ptr<InputFile> file = InputFile::Open(path);
  if (!file) return std::nullopt;
  const int64_t size = file->Seek(0, SeekOrigin::End);
  if (size < 0 || size > kLargestHive || file->Seek(0, SeekOrigin::Begin) != 0) {
    return std::nullopt;
  }
  std::string content(static_cast<size_t>(size), '\0');
  const int64_t got = file->Read(content.data(), size);
  if (got < 0) return std::nullopt;
  content.resize(static_cast<size_t>(got));
  return content;
}

std::optional<UserRegistry> LoadHive() {
  const std::string prefix = WinePrefix();
  if (prefix.empty()) return std::nullopt;
  try {
    std::optional<std::string> content = ReadWhole(prefix + "/user.reg");
    if (!content) return std::nullopt;
    return UserRegistry::Parse(*content);
  } catch (...) {
    return std::nullopt;  // out of memory: the registry counts as missing
  }
}

std::string ForwardSlashes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The host folder of a drive: the target of the prefix's drive link, or drive_c for C:.
std::optional<std::string> DriveFolder(char letter) {
  const std::string prefix = WinePrefix();
  if (prefix.empty()) return std::nullopt;
  const char lower = static_cast<char>(letter | 0x20);
  const std::string link = prefix + "/dosdevices/" + lower + ":";
  if (char* resolved = realpath(link.c_str(), nullptr)) {
    std::string folder(resolved);
    free(resolved);
    return folder;
  }
  if (lower == 'c') return prefix + "/drive_c";
  return std::nullopt;
}
}  // namespace

struct RegistryAccess::Impl {
  std::optional<UserRegistry> hive;
  std::optional<std::string> openKey;

  bool Exists(std::string_view path) const { return hive && hive->KeyExists(path); }
};

RegistryAccess::RegistryAccess() : impl_(std::make_unique<Impl>()) {
  impl_->hive = LoadHive();
}

RegistryAccess::~RegistryAccess() = default;

bool RegistryAccess::OpenKey(std::string_view path) {
  if (!impl_->Exists(path)) return false;
  impl_->openKey = std::string(path);
  return true;
}

bool RegistryAccess::KeyExists(std::string_view path) {
  return impl_->Exists(path);
}

RegistryAccess::ValueState RegistryAccess::ReadString(std::string_view name, std::string& text) {
  text.clear();
  if (!impl_->hive || !impl_->openKey) return ValueState::Missing;
  const UserRegValue* value = impl_->hive->FindValue(*impl_->openKey, name);
  if (!value) return ValueState::Missing;
  switch (value->Type) {
    case UserRegValue::Kind::Text:
      text = value->Text;
      return ValueState::Text;
    case UserRegValue::Kind::WrongType:
      return ValueState::WrongType;
    case UserRegValue::Kind::Empty:
      break;
  }
  return ValueState::Missing;
}

std::string HostPathFromRegistry(const std::string& path) {
  if (path.size() < 2 || path[1] != ':' || !IsDriveLetter(path[0])) return ForwardSlashes(path);
  std::optional<std::string> drive = DriveFolder(path[0]);
  if (!drive) return ForwardSlashes(path);
  std::string_view rest = std::string_view(path).substr(2);
  while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
  std::string host = *drive;
  if (host.empty() || host.back() != '/') host += '/';
  if (rest.empty() && path.size() == 2) host.pop_back();  // "C:" names the drive, no separator
  return host + ForwardSlashes(rest);
}

}  // namespace tarnwick::platform
