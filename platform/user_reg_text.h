#pragma once
// The texts of a Wine registry hive (user.reg), for the hive walk (user_reg.cpp): escapes, raw
// bytes and value data decoded to the Windows-1252 text that Windows' ANSI registry calls give,
// and the letter case of registry names. Not an interface of its own.
//
// The raw bytes of a hive are UTF-8 as Wine writes them, but a hive edited by hand may hold any
// bytes, and none may be lost. DecodeRaw therefore reads them by rules of its own, unlike the
// decoder of file names (utf8.cpp), which takes only valid UTF-8 and gives "?" for anything else:
//  - a byte that starts no sequence it takes (a lone continuation byte, C0 or C1, F5..FF, a cut or
//    overlong sequence) is that byte read as Windows-1252, so "\xE9t" in a Latin-1 hive stays
//    "\xE9t" where utf8.cpp gives "?t";
//  - a three-byte sequence of a surrogate (ED A0..BF xx) is that surrogate unit, and the writer
//    turns a pair of them into one "?";
//  - any four-byte sequence F0..F4 with three continuation bytes, overlong or past U+10FFFF, is
//    one U+FFFD (one "?"), where utf8.cpp gives a "?" for each byte of an invalid one.
// The rules cannot be one without changing what a hive's value reads as
// (tests/platform/user_reg_test.cpp, HiveBytesAndFileNamesDecodeByTheirOwnRules).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp1252.h"
#include "platform/user_reg.h"

namespace tarnwick::platform::user_reg {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
std::string_view TrimBlanks(std::string_view s);

// One character of raw (unescaped) text at pos, a byte of 0x80 or above, by the rules above; pos
// moves past it.
char16_t DecodeRaw(std::string_view s, size_t& pos);
// The escape after a backslash at pos - 1: \xNNNN (up to four hex digits), octal \NNN, the C
// letters, or the character itself (\\, \", \[, \]).
char16_t DecodeEscape(std::string_view s, size_t& pos);

// Hands each UTF-16 unit of the text from pos up to the first unescaped terminator to unit; pos
// ends just past the terminator. False when the terminator is missing.
template <class UnitSink>
bool DecodeUntil(std::string_view s, size_t& pos, char terminator, UnitSink&& unit) {
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == terminator) {
      ++pos;
      return true;
    }
    if (c == '\\') {
      ++pos;
      unit(DecodeEscape(s, pos));
    } else if (static_cast<uint8_t>(c) < 0x80) {
      ++pos;
      unit(static_cast<char16_t>(c));
    } else {
      unit(DecodeRaw(s, pos));
    }
  }
  return false;
}

inline bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Turns UTF-16 units, one at a time, into Windows-1252 bytes up to the first NUL; what the code
// page lacks becomes "?", a surrogate pair a single "?".
class Cp1252Writer {
 public:
  template <class ByteSink>
  void Put(char16_t unit, ByteSink&& byte) {
    if (ended_) return;
    if (afterHigh_) {
      afterHigh_ = false;
      if (IsLowSurrogate(unit)) return;
    }
    if (unit == 0) {
      ended_ = true;
      return;
    }
    afterHigh_ = IsHighSurrogate(unit);
    const int code = Utf16ToCp1252(unit);
    byte(code < 0 ? '?' : static_cast<char>(code));
  }

 private:
  bool ended_ = false;
  bool afterHigh_ = false;
};

// The letter case of one Windows-1252 byte folded to lower case, as registry names compare.
char FoldRegistryByte(char c);

// The value of a value line's data (after the "="); none when the data cannot be read.
std::optional<UserRegValue> ParseData(std::string_view data);

}  // namespace tarnwick::platform::user_reg
