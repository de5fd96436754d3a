#pragma once
// A GUID as the scan's tables key it: its 32 hexadecimal digits, two to a byte, in the order the
// registry text writes them. Its text is formed only when a report is written.

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/guid.h"

namespace tarnwick {

using GuidDigits = std::array<uint8_t, 16>;

// The byte of a GUID's memory layout that each of the text's digit pairs shows: Data1, Data2 and
// Data3 are little-endian in memory, the rest in order.
inline constexpr std::array<uint8_t, 16> kByteOfDigits = {3, 2, 1,  0,  5,  4,  7,  6,
                                                          8, 9, 10, 11, 12, 13, 14, 15};

// The digits of a GUID given by its 16 bytes in a Windows GUID's memory layout.
inline GuidDigits DigitsOfGuid(const std::array<uint8_t, 16>& bytes) {
  GuidDigits digits{};
  for (size_t i = 0; i < digits.size(); ++i) digits[i] = bytes[kByteOfDigits[i]];
  return digits;
}

// The 16 bytes, in a Windows GUID's memory layout, of the GUID of these digits.
inline std::array<uint8_t, 16> BytesOfDigits(const GuidDigits& digits) {
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < digits.size(); ++i) bytes[kByteOfDigits[i]] = digits[i];
  return bytes;
}

// The registry form of the digits, upper case, by the one writer of a GUID's text.
inline std::array<char, platform::kGuidTextSize> GuidText(const GuidDigits& digits) {
  const std::array<uint8_t, 16> bytes = BytesOfDigits(digits);
  std::array<char, platform::kGuidTextSize> text;
  platform::FormGuidText(bytes.data(), text.data());
  return text;
}

// Two GUIDs' digits compared as two words: a table's probe compares them often.
inline bool SameDigits(const GuidDigits& a, const GuidDigits& b) {
  uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, a.data(), 8);
  std::memcpy(&a1, a.data() + 8, 8);
  std::memcpy(&b0, b.data(), 8);
  std::memcpy(&b1, b.data() + 8, 8);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// GUIDs of tests and tools need not be random: mix every bit into the slot index.
inline uint64_t HashDigits(const GuidDigits& digits) {
  uint64_t low = 0;
  uint64_t high = 0;
  std::memcpy(&low, digits.data(), 8);
  std::memcpy(&high, digits.data() + 8, 8);
  uint64_t h = low * 0x9E3779B97F4A7C15ull ^ (high + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace tarnwick
