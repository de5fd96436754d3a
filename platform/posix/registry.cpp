#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/name_case.h"
#include "platform/registry.h"
#include "platform/user_reg.h"
#include "platform/utf8.h"

namespace tarnwick::platform {

namespace {
// Real hives are well under 10 MB. Every lookup reads the hive from its start, so a file far
// larger than any real one is taken as unreadable rather than read again and again.
constexpr int64_t kLargestHive = 16 * 1024 * 1024;
// No system call takes a longer path: nothing past it is looked up.
constexpr size_t kLongestPath = 4096;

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

// user.reg through a handle held for the life of the registry, so that every lookup reads the same
// file. A pass that delivers more than the largest hive fails: the file grew while it was read.
class HiveFile : public HiveSource {
 public:
  static std::unique_ptr<HiveFile> Open(const std::string& path) {
    std::unique_ptr<InputFile> file = InputFile::Open(path);
    if (!file) return nullptr;
    const int64_t size = file->Seek(0, SeekOrigin::End);
    if (size < 0 || size > kLargestHive) return nullptr;
    return std::make_unique<HiveFile>(std::move(file), size);
  }
  HiveFile(std::unique_ptr<InputFile> file, int64_t size) : file_(std::move(file)), size_(size) {}

  bool Restart() override {
    left_ = kLargestHive;
    return file_->Seek(0, SeekOrigin::Begin) == 0;
  }
  int64_t Read(char* dst, size_t count) override {
    const int64_t got = file_->Read(dst, std::min(static_cast<int64_t>(count), left_ + 1));
    if (got < 0 || got > left_) return -1;
    left_ -= got;
    return got;
  }
  int64_t Size() const override { return size_; }

 private:
  std::unique_ptr<InputFile> file_;
  int64_t size_;
  int64_t left_ = kLargestHive;
};

std::optional<UserRegistry> OpenHive() {
  const std::string prefix = WinePrefix();
  if (prefix.empty()) return std::nullopt;
  std::unique_ptr<HiveFile> file = HiveFile::Open(prefix + "/user.reg");
  if (!file) return std::nullopt;
  return UserRegistry(std::move(file));
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Text that is no drive path: "\" as "/", in UTF-8.
std::string HostText(std::string_view text) {
  std::string out = Utf8FromCp1252(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The host folder of a drive: the target of the prefix's drive link, or drive_c for C:.
std::optional<std::string> DriveFolder(char letter) {
  const std::string prefix = WinePrefix();
  if (prefix.empty()) return std::nullopt;
  const char lower = AsciiLower(letter);
  const std::string link = prefix + "/dosdevices/" + lower + ":";
  if (char* resolved = realpath(link.c_str(), nullptr)) {
    std::string folder(resolved);
    free(resolved);
    return folder;
  }
  if (lower == 'c') return prefix + "/drive_c";
  return std::nullopt;
}

// A path below a drive's root as Windows reads it: its parts joined by single backslashes, with
// empty and "." parts dropped and ".." taking back the part before it but never climbing above
// the root.
std::string NormalPathBelowRoot(std::string_view path) {
  std::string normal;
  while (!path.empty()) {
    const size_t end = std::find_if(path.begin(), path.end(), IsSeparator) - path.begin();
    const std::string_view part = path.substr(0, end);
    path.remove_prefix(std::min(end + 1, path.size()));
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      const size_t last = normal.rfind('\\');
      normal.erase(last == std::string::npos ? 0 : last);
      continue;
    }
    if (!normal.empty()) normal += '\\';
    normal += part;
  }
  return normal;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

void AppendSeparator(std::string& path) {
  if (path.empty() || path.back() != '/') path += '/';
}

// The name under which folder holds part, as Wine finds it: part itself when an entry of exactly
// that name exists, else the entry that is the same name without regard to case (the first in
// byte order when several are). Empty when there is none or the folder cannot be listed.
std::optional<std::string> EntryName(const std::string& folder, const std::string& part) {
  std::string exact = folder;
  AppendSeparator(exact);
  exact += part;
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) return part;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (SameNameIgnoringCase(name, part) && (!found || name < *found)) found = std::string(name);
  }
  return found;
}
}  // namespace

struct RegistryAccess::Impl {
  std::optional<UserRegistry> hive;
  std::optional<std::string> openKey;

  bool Exists(std::string_view path) {
    try {
      return hive && hive->KeyExists(path);
    } catch (...) {
      return false;  // out of memory: the key counts as missing
    }
  }
  std::optional<UserRegValue> Value(std::string_view name) {
    try {
      if (!hive || !openKey) return std::nullopt;
      return hive->FindValue(*openKey, name);
    } catch (...) {
      return std::nullopt;  // out of memory: the value counts as missing
    }
  }
};

RegistryAccess::RegistryAccess() : impl_(std::make_unique<Impl>()) {
  impl_->hive = OpenHive();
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
  std::optional<UserRegValue> value = impl_->Value(name);
  if (!value) return ValueState::Missing;
  switch (value->Type) {
    case UserRegValue::Kind::Text:
      text = std::move(value->Text);
      return ValueState::Text;
    case UserRegValue::Kind::WrongType:
      return ValueState::WrongType;
    case UserRegValue::Kind::Empty:
      break;
  }
  return ValueState::Missing;
}

std::string HostPathFromRegistry(const std::string& path) {
  return PathFromRegistry(path).Host;
}

RegistryPath PathFromRegistry(const std::string& path) {
  if (path.size() < 2 || path[1] != ':' || !IsDriveLetter(path[0])) {
    return {HostText(path), HostText(path)};
  }
  const std::optional<std::string> drive = DriveFolder(path[0]);
  if (!drive) return {HostText(path), HostText(path)};
  const std::string_view rest = std::string_view(path).substr(2);
  if (rest.empty()) return {*drive, *drive};  // "C:" names the drive, no separator
  RegistryPath both{*drive, *drive};
  // Below a part that is not there, or past the longest path the host takes, nothing can be found:
  // the rest keeps its spelling.
  bool resolving = true;
  const std::string normal = NormalPathBelowRoot(rest);
  for (std::string_view left = normal; !left.empty();) {
    const size_t end = std::min(left.find('\\'), left.size());
    const std::string part = Utf8FromCp1252(left.substr(0, end));
    left.remove_prefix(std::min(end + 1, left.size()));
    resolving = resolving && both.Host.size() + 1 + part.size() < kLongestPath;
    const std::optional<std::string> name = resolving ? EntryName(both.Host, part) : std::nullopt;
    resolving = name.has_value();
    AppendSeparator(both.Host);
    both.Host += name ? *name : part;
    AppendSeparator(both.Shown);
    both.Shown += part;
  }
  // The root keeps its separator; a folder keeps one when the registry's path ends in one.
  if (normal.empty() || IsSeparator(rest.back())) {
    AppendSeparator(both.Host);
    AppendSeparator(both.Shown);
  }
  return both;
}

std::string RegistryWhereText() {
  const std::string prefix = WinePrefix();
  if (prefix.empty()) return "no Wine prefix: neither WINEPREFIX nor HOME is set";
  const std::string hive = prefix + "/user.reg";
  std::string error;
  std::unique_ptr<InputFile> file;
  if (!InputFile::Open(hive, file, error))
    return "the Wine prefix's " + hive + ", which cannot be read: " + error;
  if (file->Seek(0, SeekOrigin::End) > kLargestHive) {
    return "the Wine prefix's " + hive + ", which is larger than any registry and is not read";
  }
  return "the Wine prefix's " + hive;
}

}  // namespace tarnwick::platform
