#pragma once
// The text form of a Wine registry hive (user.reg): sections "[Key\\Path] timestamp" followed by
// value lines ("name"=data, @=data). Only what the registry reader needs is kept: which keys exist
// and, per value, whether it is a text, some other type, or empty. Lines that cannot be read are
// passed over.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tarnwick::platform {

struct UserRegValue {
  enum class Kind {
    Empty,      // no data, or a text that is empty up to its first NUL
    Text,       // REG_SZ or REG_EXPAND_SZ, in Windows-1252, up to the first NUL
    WrongType,  // any other type with data
  };
  Kind Type = Kind::Empty;
  std::string Text;
};

class UserRegistry {
 public:
  static UserRegistry Parse(std::string_view content);

  // path: key names joined by single backslashes, below the hive's root; letter case is ignored.
  // A key exists when a section names it or any key below it.
  bool KeyExists(std::string_view path) const;
  // Null when the key has no section or no value of that name ("" is the default value).
  const UserRegValue* FindValue(std::string_view key, std::string_view name) const;

 private:
  using Values = std::unordered_map<std::string, UserRegValue>;
  std::unordered_map<std::string, Values> sections_;  // by folded key path
  std::unordered_set<std::string> keys_;              // every folded key path and its ancestors
};

// Folds the letter case of a Windows-1252 text (ASCII and the Latin letters) to lower case, the
// way registry names compare.
std::string FoldRegistryName(std::string_view name);

}  // namespace tarnwick::platform
