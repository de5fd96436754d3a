#pragma once
// Windows' default order of Windows-1252 text without Windows: the answer of
// CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE) under an English (neutral sort) user
// locale, on every host.

#include <string>
#include <string_view>

namespace tarnwick::platform {

// Appends the text's sort key to key: a byte string whose plain byte order and equality agree
// with WindowsCompare. It is LCMapStringA(LCMAP_SORTKEY | NORM_IGNORECASE)'s key without its
// closing NUL byte.
void AppendWindowsSortKey(std::string_view cp1252Text, std::string& key);
std::string WindowsSortKey(std::string_view cp1252Text);

// <0, 0 or >0, as CompareStringA answers; compares directly, without building keys.
int WindowsCompare(std::string_view a, std::string_view b);

}  // namespace tarnwick::platform
