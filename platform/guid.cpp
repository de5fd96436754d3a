/*
 * Writes a GUID's braced text in one pass from left to right. The output pointer runs through
 * PutHex, which returns the place behind its last digit. No terminating zero is written.
 */
#include "platform/guid.h"

#include "platform/ascii.h"

namespace tarnwick::platform {

namespace {
// Writes value as digits upper-case hexadecimal digits at out.
char* PutHex(char* out, uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) *out++ = kUpperHexDigits[(value >> (4 * i)) & 0xF];
  return out;
}
uint32_t LittleEndian(const uint8_t* bytes, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}
}  // namespace

void FormGuidText(const uint8_t* bytes, char* out) {
  *out++ = '{';
  // Bytes 78 56 34 12 give 12345678.
  out = PutHex(out, LittleEndian(bytes, 4), 8);
  *out++ = '-';
  out = PutHex(out, LittleEndian(bytes + 4, 2), 4);
  *out++ = '-';
  out = PutHex(out, LittleEndian(bytes + 6, 2), 4);
  *out++ = '-';
  // The last eight bytes are written in stored order.
  out = PutHex(out, bytes[8], 2);
  out = PutHex(out, bytes[9], 2);
  *out++ = '-';
  for (int i = 10; i < 16; ++i) out = PutHex(out, bytes[i], 2);
  *out = '}';
}

}  // namespace tarnwick::platform
