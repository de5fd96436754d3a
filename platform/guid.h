#pragma once
// The registry text form of a GUID.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwick::platform {

// bytes: 16 bytes in the in-memory layout of a Windows GUID (Data1..Data3 little-endian).
// Result: 38 characters, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GuidToText(const uint8_t* bytes);
inline constexpr size_t kGuidTextSize = 38;
// The same 38 characters written at out, which allocates nothing.
void FormGuidText(const uint8_t* bytes, char* out);

}  // namespace tarnwick::platform
