#pragma once
// File-name wildcards as the Windows enumeration reads them: "*" is any run of characters, "?"
// any one character, letters match without regard to ASCII case. A trailing ".*" also matches a
// name without that dot, so "*.*" matches every name.

#include <string_view>

namespace tarnwick::platform {

bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace tarnwick::platform
