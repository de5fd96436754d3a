#pragma once
// The registry text form of a GUID.

#include <cstddef>
#include <cstdint>

namespace tarnwick::platform {

// The length of a GUID's text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
inline constexpr size_t kGuidTextSize = 38;
// The one writer of a GUID's text: bytes are 16 bytes in the in-memory layout of a Windows GUID
// (Data1..Data3 little-endian); the kGuidTextSize characters, in upper-case hexadecimal, are
// written at out, which allocates nothing.
void FormGuidText(const uint8_t* bytes, char* out);

}  // namespace tarnwick::platform
