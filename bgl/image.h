#pragma once
// A BGL file's bytes with a file position: every field read of the reader is served from here
// with the semantics of a read from the file handle (bytes delivered, fewer at the end, none past
// it, destination unchanged where nothing was delivered). The bytes are in memory, the whole file
// read at once, or, for a file too large to hold, in the pages of FilePages, read as the reader
// asks for them: the reader cannot tell the two apart.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "bgl/allowance.h"
#include "bgl/reading.h"

namespace tarnwick {

namespace platform {
class InputFile;
}

enum class SeekFrom { Begin, Current, End };

// Memory for the images of files read one after another: grown when a file needs more and never
// cleared, so that a run reads every file into the same bytes.
class ImageBuffer {
 public:
  // Storage for at least size bytes; what they hold is undefined until a file is read over them.
  uint8_t* StorageFor(size_t size);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t capacity_ = 0;
};

// The bytes of a file too large to hold whole, read by positioned reads of the pages that hold what
// is asked for. A few pages are kept, the one used least recently replaced, so the reads of one
// place (a group's model index, a model's chunk headers) are served from memory; a read of a page
// or more goes to its destination directly. Only what the reader asks for is read, give or take
// the rest of its pages: never a model's geometry, which the walk passes over. A read that fails
// counts as the end of the file.
class FilePages {
 public:
  static constexpr int64_t kPageSize = int64_t{16} << 10;
  static constexpr int kPageCount = 8;
  // The bytes the pages take.
  static constexpr size_t kStorage = static_cast<size_t>(kPageSize) * kPageCount;

  // input: the open file, of length bytes; storage: kStorage bytes. Both are the caller's for as
  // long as the pages.
  FilePages(platform::InputFile& input, int64_t length, uint8_t* storage);
  FilePages(const FilePages&) = delete;
  FilePages& operator=(const FilePages&) = delete;

  int64_t Length() const { return length_; }
  // Copies the bytes from at on, count of them or as many as the file holds, into dst; returns
  // how many.
  int64_t Read(int64_t at, uint8_t* dst, int64_t count);

  // The reads made of the file, and their bytes.
  int64_t SystemReads() const { return systemReads_; }
  int64_t BytesRead() const { return bytesRead_; }

 private:
  struct Page {
    int64_t index = -1;  // the page's number in the file; -1: holds nothing
    int64_t filled = 0;  // bytes read into it
    uint64_t lastUse = 0;
  };
  // The page of that number, read now unless it is held; null when nothing of it could be read.
  const Page* Fetch(int64_t index);
  int64_t ReadFile(int64_t at, uint8_t* dst, int64_t count);
  const uint8_t* Bytes(const Page& page) const;

  platform::InputFile& input_;
  int64_t length_;
  uint8_t* storage_;
  Page pages_[kPageCount];
  uint64_t uses_ = 0;
  int64_t systemReads_ = 0;
  int64_t bytesRead_ = 0;
};

class BglImage {
 public:
  BglImage() = default;
  // floor: the allowance's fixed part (see Allowance); tests and fuzz targets that drive loads
  // into it may give a smaller one.
  explicit BglImage(std::vector<uint8_t> bytes, int64_t floor = allowance::kFloor)
      : owned_(std::move(bytes)), bytes_(owned_), allowance_(allowance::OfFile(Length(), floor)) {}
  // An image of bytes that the caller holds for as long as the image and what is read from it.
  explicit BglImage(std::span<const uint8_t> bytes, int64_t floor = allowance::kFloor)
      : bytes_(bytes), allowance_(allowance::OfFile(Length(), floor)) {}
  // An image of a file read in pages, which the caller holds for as long as the image.
  explicit BglImage(FilePages& pages, int64_t floor = allowance::kFloor)
      : pages_(&pages), allowance_(allowance::OfFile(Length(), floor)) {}
  BglImage(BglImage&& other) noexcept { *this = std::move(other); }
  BglImage& operator=(BglImage&& other) noexcept;
  BglImage(const BglImage&) = delete;
  BglImage& operator=(const BglImage&) = delete;

  // The one bounded read: the next min(count, bytes left) bytes, none at or past the end or for a
  // count of 0 or less; the position moves past them. In memory they are viewed in place, for as
  // long as the image; read in pages, they are a copy that the next View replaces.
  // The reader's every field goes through these two: the bytes in memory are served inline.
  std::span<const uint8_t> View(int64_t count) {
    if (pages_ != nullptr) return ViewPages(count);
    const int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
    if (count <= 0 || left <= 0) return {};
    const int64_t wanted = std::min(count, left);
    const std::span<const uint8_t> view(bytes_.data() + position_, static_cast<size_t>(wanted));
    position_ += wanted;
    return view;
  }
  // The next count bytes when they are in memory and the image holds them all, the position moved
  // past them; otherwise null and nothing moved, for a caller that then reads as Read does.
  const uint8_t* Whole(int64_t count) {
    if (pages_ != nullptr || count > static_cast<int64_t>(bytes_.size()) - position_)
      return nullptr;
    const uint8_t* whole = bytes_.data() + position_;
    position_ += count;
    return whole;
  }
  // Whether what View gives stays as it is for the image's life (bytes in memory), or is replaced
  // by the next View (a file read in pages).
  bool ViewsStay() const { return pages_ == nullptr; }
  // Copies what View(count) gives into dst and returns its size. A read from memory cannot fail:
  // unlike a file handle's read, it never returns -1, so no caller tests for that.
  int32_t Read(void* dst, int64_t count) {
    if (pages_ != nullptr) return ReadPages(dst, count);
    // Most reads are one field of 2 or 4 bytes: copies of a fixed width need no library call.
    const int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
    if (count == 4 && left >= 4) return Take<4>(dst);
    if (count == 2 && left >= 2) return Take<2>(dst);
    const std::span<const uint8_t> view = View(count);
    if (!view.empty()) std::memcpy(dst, view.data(), view.size());
    return static_cast<int32_t>(view.size());
  }
  // The new position, or -1 (position unchanged) when it would be negative. A position may lie
  // beyond the end, as on a file.
  int64_t Seek(int64_t offset, SeekFrom origin);

  int64_t Position() const { return position_; }
  int64_t Length() const {
    return pages_ != nullptr ? pages_->Length() : static_cast<int64_t>(bytes_.size());
  }

  // Everything a load builds or walks from the image is drawn from one allowance (allowance.h):
  // allowance::kUnitsPerByte for each of the image's first allowance::kCountedBytes bytes plus the
  // floor. False, spending nothing, once the units would exceed what is left. With a budget, the
  // units are drawn from it before they are spent.
  bool Spend(int64_t units) {
    if (units < 0 || units > Unspent()) return false;
    if (budget_ != nullptr && spent_ + units > drawn_) DrawFromBudget(units);
    spent_ += units;
    return true;
  }
  void UseBudget(LoadBudget* budget) { budget_ = budget; }
  // The units drawn from the budget.
  int64_t Drawn() const { return drawn_; }

  // Where the records made from the image take their memory: a load gives its file's arena; an
  // image of its own takes it from the heap.
  std::pmr::memory_resource* Memory() const { return memory_; }
  void UseMemory(std::pmr::memory_resource* memory) { memory_ = memory; }
  // What the load reads beyond the two versions' format.
  const BglReading& Reading() const { return reading_; }
  void UseReading(const BglReading& reading) { reading_ = reading; }
  // Bytes a record's reading stages while it reads, reused from record to record of the load.
  std::string& Staging() { return staging_; }
  int64_t Allowance() const { return allowance_; }
  int64_t Unspent() const { return allowance_ - spent_; }

 private:
  template <int32_t kWidth>
  int32_t Take(void* dst) {
    std::memcpy(dst, bytes_.data() + position_, kWidth);
    position_ += kWidth;
    return kWidth;
  }
  std::span<const uint8_t> ViewPages(int64_t count);
  int32_t ReadPages(void* dst, int64_t count);
  // Draws from the budget what spending units more than drawn so far takes.
  void DrawFromBudget(int64_t units);

  std::vector<uint8_t> owned_;      // the bytes when the image holds them itself
  std::span<const uint8_t> bytes_;  // owned_ or the caller's
  FilePages* pages_ = nullptr;      // instead of bytes_, for a file read in pages
  std::vector<uint8_t> viewed_;     // what View gave last, read from pages_
  int64_t allowance_ = allowance::OfFile(0, allowance::kFloor);  // fixed by the length and floor
  int64_t position_ = 0;
  int64_t spent_ = 0;
  LoadBudget* budget_ = nullptr;
  int64_t drawn_ = 0;
  std::pmr::memory_resource* memory_ = std::pmr::new_delete_resource();
  BglReading reading_;
  std::string staging_;
};

// One read of a little-endian integer field at the current position. The delivered bytes replace
// the field's low-order bytes in order; bytes not delivered keep their value. Returns the count
// delivered.
template <class T>
requires std::is_integral_v<T> int32_t ReadField(BglImage& file, T& value) {
  using Unsigned = std::make_unsigned_t<T>;
  // A field in memory delivered whole, as nearly all are, is decoded in place.
  if (const uint8_t* whole = file.Whole(sizeof(T))) {
    uint64_t raw = 0;
    for (size_t i = 0; i < sizeof(T); ++i) raw |= static_cast<uint64_t>(whole[i]) << (8 * i);
    value = static_cast<T>(static_cast<Unsigned>(raw));
    return sizeof(T);
  }
  uint8_t bytes[sizeof(T)];
  const uint64_t old = static_cast<Unsigned>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(old >> (8 * i));
  const int32_t delivered = file.Read(bytes, sizeof(T));
  uint64_t raw = 0;
  for (size_t i = 0; i < sizeof(T); ++i) raw |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  value = static_cast<T>(static_cast<Unsigned>(raw));
  return delivered;
}

// Little-endian field reads from a byte buffer, bounds-checked: bytes outside [0, size) read as 0.
uint8_t LoadU8(std::span<const uint8_t> data, int64_t offset);
uint16_t LoadU16(std::span<const uint8_t> data, int64_t offset);
uint32_t LoadU32(std::span<const uint8_t> data, int64_t offset);
int32_t LoadI32(std::span<const uint8_t> data, int64_t offset);

}  // namespace tarnwick
