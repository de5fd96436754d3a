#pragma once
// For the tests of the Windows sort, native and under Wine: answers as signs, texts as C escapes.

#include <string>
#include <string_view>

namespace tarnwick::platform {

inline int Sign(int value) {
  return (value > 0) - (value < 0);
}

// text quoted, every byte outside printable ASCII (and \ and ") as \xHH, so that a failing pair
// can be pasted back into a table.
inline std::string Escaped(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      out += c;
    } else {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    }
  }
  return out + "\"";
}

}  // namespace tarnwick::platform
