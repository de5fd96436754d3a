#pragma once
// A report's lines formed in pieces by several threads and written in order: the lines of entries
// first .. end - 1 are one piece, which form(first, end, text) appends to text. Two pieces per
// thread are in flight, so memory does not grow with the report. With one thread, or no more
// entries than one piece holds, the pieces are formed and written in turn on the caller's thread.

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/textfile.h"
#include "scan/ordered_work.h"

namespace tarnwick {

template <class Form>
void WriteInPieces(platform::TextFile& out, size_t entries, Threads threads, Spin spin,
                   size_t pieceSize, Form&& form) {
  if (pieceSize == 0) pieceSize = entries;
  OrderedWork<size_t, std::string> pieces(
      threads.Count > 1 && entries > pieceSize ? threads.Count : 0,
      size_t{2} * std::max(threads.Count, 1u),
      [&form, pieceSize, entries](size_t, size_t& first, std::string& text) {
        text.clear();
        form(first, std::min(first + pieceSize, entries), text);
      },
      [&out](size_t&, std::string& text) { out.Write(text); }, spin, threads.Source);
  for (size_t first = 0; first < entries; first += pieceSize) pieces.Submit(first);
  pieces.Finish();
}

}  // namespace tarnwick
