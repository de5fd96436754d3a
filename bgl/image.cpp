/*
 * Serves a BGL file's bytes to the reader, either from memory or through a small cache of
 * fixed-size pages. For a paged image, the view and read calls pass the current position to the
 * page reader, which copies from held pages, fetches missing ones or reads long stretches straight
 * into the destination. The position then advances by what was delivered, so a short read leaves
 * it at the first byte not obtained. The little-endian loaders at the end work on plain byte spans
 * and touch neither position nor pages.
 */
#include "bgl/image.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"

namespace tarnwick {

uint8_t* ImageBuffer::StorageFor(size_t size) {
  // Growth replaces the block without copying it, so a pointer returned earlier is dead once a
  // larger size is asked for.
  if (size > capacity_) {
    // Not zero-filled: a file's bytes are read over it, and only what was read is looked at.
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    capacity_ = size;
  }
  return bytes_.get();
}

FilePages::FilePages(platform::InputFile& input, int64_t length, uint8_t* storage)
    : input_(input), length_(length), storage_(storage) {}

const uint8_t* FilePages::Bytes(const Page& page) const {
  // The page's place in pages_ gives its slot in storage_, so the argument must be an element of
  // that array, not a copy.
  return storage_ + (&page - pages_) * kPageSize;
}

int64_t FilePages::ReadFile(int64_t at, uint8_t* dst, int64_t count) {
  ++systemReads_;
  if (input_.Seek(at, platform::SeekOrigin::Begin) != at) return 0;
  const int64_t delivered = input_.Read(dst, count);
  if (delivered <= 0) return 0;
  bytesRead_ += delivered;
  return delivered;
}

// Unused pages have lastUse 0 and uses_ is raised before it is stored, so empty slots are filled
// before a held page is replaced.
const FilePages::Page* FilePages::Fetch(int64_t index) {
  Page* oldest = &pages_[0];
  for (Page& page : pages_) {
    if (page.index == index) {
      page.lastUse = ++uses_;
      return &page;
    }
    if (page.lastUse < oldest->lastUse) oldest = &page;
  }
  const int64_t at = index * kPageSize;
  const int64_t wanted = std::min(kPageSize, length_ - at);
  // The index is recorded even if the read then fails: a later fetch finds the page with filled at
  // 0, and Read stops there without asking the file again.
  oldest->index = index;
  oldest->lastUse = ++uses_;
  oldest->filled = ReadFile(at, storage_ + (oldest - pages_) * kPageSize, wanted);
  return oldest->filled > 0 ? oldest : nullptr;
}

int64_t FilePages::Read(int64_t at, uint8_t* dst, int64_t count) {
  if (at < 0 || at >= length_ || count <= 0) return 0;
  count = std::min(count, length_ - at);
  int64_t done = 0;
  while (done < count) {
    const int64_t position = at + done;
    const int64_t index = position / kPageSize;
    const int64_t within = position - index * kPageSize;
    const int64_t left = count - done;
    // What no page holds yet and fills a page or more is read where it goes, in one read.
    bool held = false;
    for (const Page& page : pages_) held = held || page.index == index;
    // With 16384-byte pages, take 40000 bytes from 20000 where only page 1 is held: 12768 bytes
    // are copied from offset 3616 of that page, then the remaining 27232 are read directly from
    // 32768.
    if (!held && left >= kPageSize) return done + ReadFile(position, dst + done, left);
    const Page* page = Fetch(index);
    if (page == nullptr || page->filled <= within) break;
    const int64_t piece = std::min(left, page->filled - within);
    std::memcpy(dst + done, Bytes(*page) + within, static_cast<size_t>(piece));
    done += piece;
    if (page->filled < std::min(kPageSize, length_ - index * kPageSize)) break;  // cut short
  }
  return done;
}

BglImage& BglImage::operator=(BglImage&& other) noexcept {
  memory_ = other.memory_;
  reading_ = other.reading_;
  if (this == &other) return *this;
  // Must be tested before owned_ is moved, since the move empties the source vector.
  const bool owned = other.bytes_.data() == other.owned_.data();
  const std::span<const uint8_t> bytes = other.bytes_;
  owned_ = std::move(other.owned_);  // a vector's move keeps its storage
  bytes_ = owned ? std::span<const uint8_t>(owned_) : bytes;
  pages_ = other.pages_;
  viewed_ = std::move(other.viewed_);
  staging_ = std::move(other.staging_);
  allowance_ = other.allowance_;
  position_ = other.position_;
  spent_ = other.spent_;
  budget_ = other.budget_;
  drawn_ = other.drawn_;
  other.bytes_ = {};
  other.pages_ = nullptr;
  return *this;
}

std::span<const uint8_t> BglImage::ViewPages(int64_t count) {
  const int64_t left = Length() - position_;
  if (count <= 0 || left <= 0) return {};
  // Clamping before the resize keeps a damaged count from allocating more than the file has left.
  const int64_t wanted = std::min(count, left);
  viewed_.resize(static_cast<size_t>(wanted));
  const int64_t delivered = pages_->Read(position_, viewed_.data(), wanted);
  position_ += delivered;
  return std::span<const uint8_t>(viewed_.data(), static_cast<size_t>(delivered));
}

int32_t BglImage::ReadPages(void* dst, int64_t count) {
  const int64_t delivered = pages_->Read(position_, static_cast<uint8_t*>(dst), count);
  position_ += delivered;
  return static_cast<int32_t>(delivered);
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

void BglImage::DrawFromBudget(int64_t units) {
  // Draws at least kBudgetGrant, so many small spends share one draw; a larger shortfall is drawn
  // exactly.
  const int64_t grant = std::max(spent_ + units - drawn_, kBudgetGrant);
  budget_->Draw(grant);
  drawn_ += grant;
}

namespace {
// Bytes 34 12 hex at width 2 give 0x1234; if the data ends after the first, the result is 0x34.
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
