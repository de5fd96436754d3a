#pragma once
// Windows' upper-casing of UTF-16 code units without Windows: RtlUpcaseUnicodeChar, the mapping
// that orders a folder's names on NTFS and matches file names without regard to case.

#include <string_view>

namespace tarnwick::platform {

// One code unit at a time, the locale playing no part (no Turkish dotted I); a unit without
// upper-case form, a surrogate included, comes back as it is.
char16_t WindowsUpcase(char16_t unit);

// <0, 0 or >0: the names upcased unit by unit and compared by code unit, a name before every
// longer name that it begins. 0 means the same name to Windows (they differ at most in case).
int CompareUpcased(std::u16string_view a, std::u16string_view b);

}  // namespace tarnwick::platform
