#pragma once
// Windows-1252 <-> UTF-16 code units. The five bytes that Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code points of the same value, as Windows maps them.

#include <cstdint>

namespace tarnwick::platform {

char16_t Cp1252ToUtf16(uint8_t byte);
// The byte for a UTF-16 code unit, or -1 when Windows-1252 has none.
int Utf16ToCp1252(char16_t unit);

}  // namespace tarnwick::platform
