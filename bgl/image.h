#pragma once
// A BGL file's bytes in memory with a file position: every field read of the reader is served
// from here with the semantics of a read from the file handle (bytes delivered, fewer at the end,
// none past it, destination unchanged where nothing was delivered).

#include <cstdint>
#include <vector>

namespace tarnwick {

enum class SeekFrom { Begin, Current, End };

class BglImage {
 public:
  BglImage() = default;
  explicit BglImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Delivers min(count, bytes left) bytes into dst and advances; 0 at or past the end or for a
  // count of 0 or less. A memory image never fails, so -1 is never returned.
  int32_t Read(void* dst, int64_t count);
  // The new position, or -1 (position unchanged) when it would be negative. A position may lie
  // beyond the end, as on a file.
  int64_t Seek(int64_t offset, SeekFrom origin);

  int64_t Position() const { return position_; }
  int64_t Length() const { return static_cast<int64_t>(bytes_.size()); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

// Little-endian field reads from a byte buffer, bounds-checked: bytes outside [0, size) read as 0.
uint8_t LoadU8(const std::vector<uint8_t>& data, int64_t offset);
uint16_t LoadU16(const std::vector<uint8_t>& data, int64_t offset);
uint32_t LoadU32(const std::vector<uint8_t>& data, int64_t offset);
int32_t LoadI32(const std::vector<uint8_t>& data, int64_t offset);

}  // namespace tarnwick
