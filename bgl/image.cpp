#include "bgl/image.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

uint8_t* ImageBuffer::StorageFor(size_t size) {
  if (size > capacity_) {
    // Not zero-filled: a file's bytes are read over it, and only what was read is looked at.
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    capacity_ = size;
  }
  return bytes_.get();
}

BglImage& BglImage::operator=(BglImage&& other) noexcept {
  memory_ = other.memory_;
  reading_ = other.reading_;
  if (this == &other) return *this;
  const bool owned = other.bytes_.data() == other.owned_.data();
  const std::span<const uint8_t> bytes = other.bytes_;
  owned_ = std::move(other.owned_);  // a vector's move keeps its storage
  bytes_ = owned ? std::span<const uint8_t>(owned_) : bytes;
  floor_ = other.floor_;
  position_ = other.position_;
  spent_ = other.spent_;
  other.bytes_ = {};
  return *this;
}

std::span<const uint8_t> BglImage::View(int64_t count) {
  const int64_t left = Length() - position_;
  if (count <= 0 || left <= 0) return {};
  const int64_t delivered = std::min(count, left);
  const std::span<const uint8_t> view(bytes_.data() + position_, static_cast<size_t>(delivered));
  position_ += delivered;
  return view;
}

int32_t BglImage::Read(void* dst, int64_t count) {
  const std::span<const uint8_t> view = View(count);
  // Most reads are one field of 2 or 4 bytes: copies of a fixed width need no library call.
  if (view.size() == 4) {
    std::memcpy(dst, view.data(), 4);
  } else if (view.size() == 2) {
    std::memcpy(dst, view.data(), 2);
  } else if (!view.empty()) {
    std::memcpy(dst, view.data(), view.size());
  }
  return static_cast<int32_t>(view.size());
}

int64_t BglImage::Seek(int64_t offset, SeekFrom origin) {
  int64_t base = 0;
  if (origin == SeekFrom::Current) base = position_;
  if (origin == SeekFrom::End) base = Length();
  // Offsets come from 32-bit fields, so the sum cannot overflow 64 bits.
  const int64_t target = base + offset;
  if (target < 0) return -1;
  position_ = target;
  return position_;
}

bool BglImage::Spend(int64_t units) {
  if (units < 0 || units > Unspent()) return false;
  spent_ += units;
  return true;
}

namespace {
uint32_t LoadLe(std::span<const uint8_t> data, int64_t offset, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    const int64_t at = offset + i;
    if (at >= 0 && at < static_cast<int64_t>(data.size())) {
      value |= static_cast<uint32_t>(data[static_cast<size_t>(at)]) << (8 * i);
    }
  }
  return value;
}
}  // namespace

uint8_t LoadU8(std::span<const uint8_t> data, int64_t offset) {
  return static_cast<uint8_t>(LoadLe(data, offset, 1));
}
uint16_t LoadU16(std::span<const uint8_t> data, int64_t offset) {
  return static_cast<uint16_t>(LoadLe(data, offset, 2));
}
uint32_t LoadU32(std::span<const uint8_t> data, int64_t offset) {
  return LoadLe(data, offset, 4);
}
int32_t LoadI32(std::span<const uint8_t> data, int64_t offset) {
  return static_cast<int32_t>(LoadLe(data, offset, 4));
}

}  // namespace tarnwick
