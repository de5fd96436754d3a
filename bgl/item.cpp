#include "bgl/item.h"

#include <algorithm>

#include "bgl/result.h"

namespace tarnwick {

TNewBGLItem::TNewBGLItem(Passkey, uint16_t id, int32_t size, int nesting)
    : ID(id), Size(size), Nesting(nesting) {}

void TNewBGLItem::RunCreation(BglImage& file, int32_t& result) {
  // Guards for damaged files: nesting is bounded so that no file can exhaust the stack, and no
  // record may claim more bytes than the whole file holds, so no fixed part is ever allocated at
  // a size the file could not supply.
  if (Nesting > kMaxNesting || Size > file.Length()) {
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
  if (ReadData(file) != 0) {
    result = kBglBadRecord;
    return;
  }
  if (AllowsSubs) {
    ReadChildren(file, result);
  } else {
    result = 0;
  }
}

bool TNewBGLItem::SetupData() {
  AllocRestOfRecord();
  return true;
}

void TNewBGLItem::AllocRestOfRecord() {
  const int64_t rest = int64_t{Size} - 6;
  AllocData(rest < 0 ? -1 : static_cast<int32_t>(rest));
}

int32_t TNewBGLItem::ReadData(BglImage& file) {
  return file.Read(Data.data(), DataSize) == -1 ? kBglBadRecord : kBglOk;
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
