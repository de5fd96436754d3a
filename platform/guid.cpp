#include "platform/guid.h"

namespace tarnwick::platform {

namespace {
void AppendHex(std::string& out, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
}
uint32_t LittleEndian(const uint8_t* bytes, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}
}  // namespace

std::string GuidToText(const uint8_t* bytes) {
  std::string text;
  text.reserve(38);
  text += '{';
  AppendHex(text, LittleEndian(bytes, 4), 8);
  text += '-';
  AppendHex(text, LittleEndian(bytes + 4, 2), 4);
  text += '-';
  AppendHex(text, LittleEndian(bytes + 6, 2), 4);
  text += '-';
  AppendHex(text, bytes[8], 2);
  AppendHex(text, bytes[9], 2);
  text += '-';
  for (int i = 10; i < 16; ++i) AppendHex(text, bytes[i], 2);
  text += '}';
  return text;
}

}  // namespace tarnwick::platform
