#pragma once
// Writes exactly the bytes it is told, little-endian, with no padding; positions can be
// back-patched. The base of the fixture builder.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::fixture {

// Overwrites width bytes at at with v, little-endian, growing bytes with zeros when it is
// shorter: the one patch of the fixture builder, for its writers and for tests that damage a
// built file.
inline void PatchLe(std::vector<uint8_t>& bytes, size_t at, uint32_t v, int width) {
  if (bytes.size() < at + width) bytes.resize(at + width, 0);
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PatchU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
  PatchLe(bytes, at, v, 2);
}
inline void PatchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  PatchLe(bytes, at, v, 4);
}

class ByteWriter {
 public:
  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

  ByteWriter& U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  ByteWriter& U16(uint16_t v) { return Le(v, 2); }
  ByteWriter& U32(uint32_t v) { return Le(v, 4); }
  ByteWriter& I32(int32_t v) { return Le(static_cast<uint32_t>(v), 4); }
  ByteWriter& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  // The bytes of text, without terminator.
  ByteWriter& Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // text, then zero bytes up to width (cut to width when longer).
  ByteWriter& FixedText(std::string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
  }
  ByteWriter& Bytes(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  ByteWriter& Zeros(size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }
  // Pads with zeros up to the absolute position (no-op when already there or beyond).
  ByteWriter& PadTo(size_t position) {
    if (bytes_.size() < position) Zeros(position - bytes_.size());
    return *this;
  }

  void PatchU16(size_t at, uint16_t v) { PatchLe(bytes_, at, v, 2); }
  void PatchU32(size_t at, uint32_t v) { PatchLe(bytes_, at, v, 4); }
  void PatchI32(size_t at, int32_t v) { PatchLe(bytes_, at, static_cast<uint32_t>(v), 4); }

 private:
  ByteWriter& Le(uint32_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace tarnwick::fixture
