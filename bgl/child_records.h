#pragma once
// The child steps shared by the record classes with headed children (airport trees, VOR, NDB).

#include <cstdint>

#include "bgl/format.h"
#include "bgl/image.h"
#include "bgl/item.h"
#include "bgl/result.h"

namespace tarnwick {

// Makes one child of the parent's own class at the current position. A child that stands is
// appended and its size added to consumed; a failed one is freed and consumed drops to 0.
template <class T>
bool CreateChild(T& parent, BglImage& file, uint16_t id, int32_t size, int64_t& consumed) {
  int32_t result = 0;
  // A child nested deeper than TNewBGLItem::kMaxNesting fails in Make, which bounds the
  // recursion for any file.
  auto child = TNewBGLItem::Make<T>(file, id, size, result, parent.Nesting + 1);
  if (result != kBglOk) {
    consumed = 0;
    return false;
  }
  consumed += size;
  parent.Children.push_back(std::move(child));
  return true;
}

// Reads headed children until consumed reaches space or a child fails (consumed 0).
//
// Guard: a header that the end of the file cuts short, or a child that claims no bytes (size 0 or
// less), makes no progress through the space; either ends the loop as a failed child does. Each
// round thus reads 6 bytes of the file and adds at least 1 to the consumed count, so the loop
// ends for any file.
template <class T>
void ReadHeadedChildren(T& parent, BglImage& file, int64_t space, int64_t& consumed) {
  do {
    uint16_t id = 0;
    int32_t size = 0;
    const int64_t before = file.Position();
    parent.ReadChildHeader(file, id, size);
    if (file.Position() - before < kBglRecordHeaderSize || size <= 0) {
      consumed = 0;
      return;
    }
    CreateChild(parent, file, id, size, consumed);
  } while (consumed < space && consumed != 0);
}

}  // namespace tarnwick
