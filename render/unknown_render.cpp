#include <algorithm>
#include <string>

#include "bgl/opaque.h"
#include "platform/textfile.h"
#include "render/format.h"

namespace tarnwick {

namespace {

constexpr size_t kDumpRowBytes = 10;

// The bytes in decimal, right-aligned in three columns, then a tab and the same in hexadecimal;
// both halves end in a space.
std::string DumpRow(const std::string& indent, const uint8_t* bytes, size_t count) {
  std::string row = indent;
  for (size_t i = 0; i < count; ++i) {
    const std::string decimal = std::to_string(bytes[i]);
    row += std::string(3 - decimal.size(), ' ') + decimal + ' ';
  }
  row += '\t';
  for (size_t i = 0; i < count; ++i) row += HexText(bytes[i], 2) + ' ';
  return row;
}

}  // namespace

int32_t TUnknownBGLItem::RenderOpen(platform::TextFile& out, uint8_t depth) {
  const std::string indent(depth, '\t');
  out.WriteLine(indent + "<ItemID=" + HexText(ID, 4) + "  ItemSize=" + std::to_string(Size) +
                "  ItemDataSize=" + std::to_string(DataSize));
  const std::string inner = indent + '\t';
  out.WriteLine(inner + (AllowsSubs ? "AllowsSubs=True" : "AllowsSubs=False"));
  if (DataSize <= 0) return 0;
  // DataSize is Data's length for every record the reader makes; the bound keeps the dump inside
  // the buffer whatever the fields say.
  const size_t count = std::min(static_cast<size_t>(DataSize), Data.size());
  for (size_t row = 0; row < count; row += kDumpRowBytes) {
    out.WriteLine(DumpRow(inner, Data.data() + row, std::min(kDumpRowBytes, count - row)));
  }
  return 0;
}

int32_t TUnknownBGLItem::RenderClose(platform::TextFile& out, uint8_t depth) {
  out.WriteLine(std::string(depth, '\t') + "/>");
  return 0;
}

}  // namespace tarnwick
