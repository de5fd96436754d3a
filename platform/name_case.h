#pragma once
// Comparison of file names without regard to letter case, as Windows compares them.

#include <string_view>

namespace tarnwick::platform {

// Whether two names of one path part, in UTF-8, are the same without regard to letter case: both
// are decoded to UTF-16 and compared unit by unit in upper case. The upper case covers ASCII and
// the letters of Windows-1252 (Latin-1, and Š Œ Ž Ÿ with their small forms); a name that is not
// valid UTF-8 is only the same as itself, byte for byte.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tarnwick::platform
