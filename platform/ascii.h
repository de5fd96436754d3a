#pragma once
// Letter case of ASCII letters only, for the texts that are ASCII by their nature (wildcards and
// file extensions, section kind names, GUID texts) or folded as such on purpose.

#include <string>
#include <string_view>

namespace tarnwick::platform {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}
inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// The upper-case hexadecimal digits, each at its value: the one alphabet of every hexadecimal
// text the programs write (GUIDs, record IDs, byte dumps, header figures).
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace tarnwick::platform
