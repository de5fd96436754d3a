#include "bgl/item.h"

#include <algorithm>

#include "bgl/format.h"
#include "bgl/result.h"

namespace tarnwick {

namespace {
// Ahead of each record: where its memory came from and how much, padded so that the record keeps
// the strictest alignment.
struct alignas(std::max_align_t) RecordHeader {
  std::pmr::memory_resource* Memory;
  std::size_t Bytes;
};
}  // namespace

void* TNewBGLItem::operator new(std::size_t size, std::pmr::memory_resource* memory) {
  const std::size_t bytes = sizeof(RecordHeader) + size;
  void* block = memory->allocate(bytes, alignof(RecordHeader));
  ::new (block) RecordHeader{memory, bytes};
  return static_cast<std::byte*>(block) + sizeof(RecordHeader);
}

void TNewBGLItem::operator delete(void* record) {
  if (record == nullptr) return;
  auto* header =
      reinterpret_cast<RecordHeader*>(static_cast<std::byte*>(record) - sizeof(RecordHeader));
  const RecordHeader taken = *header;
  taken.Memory->deallocate(header, taken.Bytes, alignof(RecordHeader));
}

TNewBGLItem::TNewBGLItem(Passkey, uint16_t id, int32_t size, int nesting,
                         std::pmr::memory_resource* memory)
    : ID(id), Size(size), Data(memory), Nesting(nesting), memory_(memory) {}

void TNewBGLItem::RunCreation(BglImage& file, int32_t& result) {
  // Guards for damaged files: nesting is bounded so that no file can exhaust the stack, and no
  // record may claim more bytes than the whole file holds, so no fixed part is ever allocated at
  // a size the file could not supply; in a file longer than the allowance counts, nor more than
  // the allowance has left, so that the fixed part of a record of a large file is paid for.
  if (Nesting > kMaxNesting || Size > file.Length() ||
      (Size > allowance::kCountedBytes && Size > file.Unspent())) {
    result = kBglBadRecord;
    return;
  }
  if (!SetupData()) {
    result = kBglBadRecord;
    return;
  }
  // Every record, with its fixed part, draws on the load's allowance, so sections, groups or
  // entries that all point at the same bytes cannot make records without end.
  if (!file.Spend(allowance::kRecord + DataSize)) {
    result = kBglBadRecord;
    return;
  }
  if (ReadData(file) != kBglOk) {
    result = kBglBadRecord;
    return;
  }
  if (AllowsSubs) {
    ReadChildren(file, result);
  } else {
    result = kBglOk;
  }
}

bool TNewBGLItem::SetupData() {
  AllocRestOfRecord();
  return true;
}

void TNewBGLItem::AllocRestOfRecord() {
  const int64_t rest = int64_t{Size} - kBglRecordHeaderSize;
  AllocData(rest < 0 ? -1 : static_cast<int32_t>(rest));
}

int32_t TNewBGLItem::ReadData(BglImage& file) {
  // The read cannot fail (BglImage::Read); bytes it does not deliver stay zero.
  file.Read(Data.data(), DataSize);
  return kBglOk;
}

void TNewBGLItem::AllocData(int32_t n) {
  if (n < 0) return;
  DataSize = n;
  Data.assign(static_cast<size_t>(n), 0);
}

int32_t TNewBGLItem::ReadChildHeader(BglImage& file, uint16_t& id, int32_t& size) {
  ReadField(file, id);
  ReadField(file, size);
  return 0;
}

int32_t TNewBGLItem::Render(platform::TextFile& out, uint8_t depth) {
  PreRender(out, depth);
  RenderOpen(out, depth);
  if (AllowsSubs && ChildCount > 0) RenderChildren(out, depth);
  RenderClose(out, depth);
  return 0;
}

int32_t TNewBGLItem::RenderChildren(platform::TextFile& out, uint8_t depth) {
  // ChildCount equals Children's size for every record the reader makes; the bound keeps a
  // traversal inside the list whatever the fields say.
  const int32_t count = std::min<int32_t>(ChildCount, static_cast<int32_t>(Children.size()));
  for (int32_t i = 0; i < count; ++i) {
    Children[static_cast<size_t>(i)]->Render(out, static_cast<uint8_t>(depth + 1));
  }
  return 0;
}

}  // namespace tarnwick
