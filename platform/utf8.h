#pragma once
// UTF-8, the encoding of POSIX file names, against UTF-16 and Windows-1252, the encoding of the
// names in BGL files and of Windows' ANSI calls.
//
// Only valid UTF-8 is decoded here: an overlong form, a surrogate, a code point past U+10FFFF or
// a cut sequence is not, and each of its bytes is replaced. The text of a registry hive is decoded
// by rules of its own (user_reg_text.h), which keep such bytes as Windows-1252 instead: a file
// name is the host's, a hive's text may be whatever an editor left.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform {

// The UTF-16 units of a UTF-8 text; none when the text is not valid UTF-8 (an overlong form, a
// surrogate, a code point past U+10FFFF, a cut sequence).
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);
// The same, with U+FFFD for each byte that is not part of valid UTF-8.
std::u16string Utf16FromUtf8Replacing(std::string_view text);
// UTF-8 of UTF-16 units; a surrogate that is not half of a pair is written as U+FFFD.
std::string Utf8FromUtf16(std::u16string_view units);

std::string Utf8FromCp1252(std::string_view text);
// The UTF-8 bytes of one code point (at most U+10FFFF, no surrogate) appended to out.
void AppendUtf8(std::string& out, uint32_t codePoint);
void AppendUtf8FromCp1252(std::string& out, std::string_view text);
// Every byte below 0x80: the text reads the same in UTF-8, Windows-1252 and UTF-16 units.
bool IsAscii(std::string_view text);
// The Windows-1252 bytes of a UTF-8 text: a character the code page lacks, and each byte that
// is not part of valid UTF-8, becomes "?", as Windows' ANSI calls show such a name.
std::string Cp1252FromUtf8(std::string_view text);

}  // namespace tarnwick::platform
