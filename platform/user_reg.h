#pragma once
// The text form of a Wine registry hive (user.reg): sections "[Key\\Path] timestamp" followed by
// value lines ("name"=data, @=data). Each lookup reads the hive from its start as a stream and
// keeps only one line and what it looks for, so memory stays bounded by the longest line whatever
// the hive holds. Lines that cannot be read are passed over.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The bytes of a hive, read once per lookup.
class HiveSource {
 public:
  virtual ~HiveSource() = default;
  // Goes back to the first byte; false when the hive cannot be read again.
  virtual bool Restart() = 0;
  // Up to count bytes into dst: fewer at the end, 0 once the end is reached, -1 on failure.
  virtual int64_t Read(char* dst, size_t count) = 0;
  // The hive's size in bytes as far as known, the most that one line can take.
  virtual int64_t Size() const = 0;
};

class UserRegistry {
 public:
  explicit UserRegistry(std::unique_ptr<HiveSource> source);
  // A hive held as text in memory.
  static UserRegistry FromText(std::string text);

  // path: key names joined by single backslashes, below the hive's root; letter case is ignored.
  // A key exists when a section names it or any key below it.
  bool KeyExists(std::string_view path);
  // Empty when the key has no section or no value of that name ("" is the default value). When
  // the key or the value appears more than once, the last one counts.
  std::optional<UserRegValue> FindValue(std::string_view key, std::string_view name);
  // A lookup answers "missing" when the hive cannot be read to its end.

 private:
  std::unique_ptr<HiveSource> source_;
  // Kept from one lookup to the next, so that the lookups do not make them again.
  std::vector<char> chunk_;
  std::string line_;
};

// Folds the letter case of a Windows-1252 text (ASCII and the Latin letters) to lower case, the
// way registry names compare.
std::string FoldRegistryName(std::string_view name);

}  // namespace tarnwick::platform
