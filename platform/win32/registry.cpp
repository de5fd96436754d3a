/*
 * Reads text values from the current user's registry through one key held open at a time. OpenKey
 * has to succeed before ReadString can find a value; KeyExists uses a handle of its own and leaves
 * the open key alone. The path conversions return their input unchanged.
 */
#include <algorithm>
#include <vector>

#include "platform/registry.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

HKEY OpenForReading(std::string_view path) {
  if (win32::HoldsNul(path)) return nullptr;
  const std::string subKey(path);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

}  // namespace

struct RegistryAccess::Impl {
  HKEY root = HKEY_CURRENT_USER;
  HKEY open = nullptr;

  ~Impl() { Close(); }
  void Close() {
    if (open != nullptr) RegCloseKey(open);
    // Cleared so that a later Close, such as the destructor's, does not close the same handle
    // twice.
    open = nullptr;
  }
};

RegistryAccess::RegistryAccess() : impl_(std::make_unique<Impl>()) {}
RegistryAccess::~RegistryAccess() = default;

// The new key is opened before the old one is closed, so after a failure the earlier key stays
// open and ReadString still reads from it.
bool RegistryAccess::OpenKey(std::string_view path) {
  HKEY key = OpenForReading(path);
  if (key == nullptr) return false;
  impl_->Close();
  impl_->open = key;
  return true;
}

bool RegistryAccess::KeyExists(std::string_view path) {
  HKEY key = OpenForReading(path);
  if (key == nullptr) return false;
  RegCloseKey(key);
  return true;
}

// The text is emptied first, so it holds something only with ValueState::Text. An empty name reads
// the key's default value.
RegistryAccess::ValueState RegistryAccess::ReadString(std::string_view name, std::string& text) {
  text.clear();
  if (impl_->open == nullptr || win32::HoldsNul(name)) return ValueState::Missing;
  const std::string valueName(name);
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer the call gives only type and size. A value with no data at all counts as
  // missing.
  if (RegQueryValueExA(impl_->open, valueName.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      size == 0) {
    return ValueState::Missing;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ValueState::WrongType;

  // The value may grow between the size query and the read; ask again while it does.
  std::vector<char> data;
  LONG status = ERROR_MORE_DATA;
  for (int attempt = 0; attempt < 4 && status == ERROR_MORE_DATA; ++attempt) {
    // The spare byte is not offered to the call. On ERROR_MORE_DATA the call puts the size now
    // needed in size, which the next round allocates; after four rounds the value is given up as
    // missing.
    data.assign(size + 1, '\0');
    status = RegQueryValueExA(impl_->open, valueName.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
  }
  if (status != ERROR_SUCCESS || size == 0) return ValueState::Missing;
  // Checked again, as the value may have been replaced by one of another type since the first
  // query.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ValueState::WrongType;
  // Text up to the first NUL; the extra byte ends data that the writer left unterminated.
  data.resize(std::min<size_t>(size, data.size() - 1));
  data.push_back('\0');
  text = data.data();
  return ValueState::Text;
}

std::string HostPathFromRegistry(const std::string& path) {
  return path;
}

std::string RegistryWhereText() {
  return "the current user's registry";
}

RegistryPath PathFromRegistry(const std::string& path) {
  return {path, path};
}

}  // namespace tarnwick::platform
