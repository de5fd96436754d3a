#pragma once
// The input of the render target: a 24-byte prefix of choices, then the BGL file's bytes. A
// shorter input counts as padded with zeros; the file is then empty.
//
//   byte 0     bits 0-1: the view (records, sections, models, LOD files, as bgldump writes them);
//              bit 2: the earlier reading and text (bgldump --fs9); bit 3: the file is read once
//              whole and once in pages, and both must give the same text; bits 4-5: the file's
//              length: 1 made 720,896 bytes long for the earlier reading, 2 made 4 GiB long
//              (sparse: zeros after the bytes), else as it is; bit 6: the decimal separator is ','
//   bytes 1-2  the kinds loaded, a 16-bit set (bit k for kind k); none: every section. The model
//              views load the model data alone, as bgldump does
//   byte 3     the mode of the coordinate texts (0 decimal degrees, 1 with the hemisphere letter,
//              2 signed, any other unsigned degrees, minutes and seconds)
//   bytes 4-7  a packed coordinate, shown as a latitude and a longitude in that mode
//   bytes 8-23 a group header (cell, record count, data offset, data size) whose records, of a
//              kind outside the file's, are read from the file's bytes and rendered as unknown

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tarnwick::fuzz {

inline constexpr size_t kRenderPrefixSize = 24;

enum class RenderView : uint8_t { Records, Sections, Models, Lods };
enum class RenderLength : uint8_t { AsItIs, EarlierLimit, FourGiB };

struct RenderInput {
  RenderView View = RenderView::Records;
  bool Earlier = false;
  bool BothReadings = false;  // whole and in pages
  RenderLength Length = RenderLength::AsItIs;
  bool Comma = false;
  uint16_t Kinds = 0;
  uint8_t CoordMode = 0;
  uint32_t Coord = 0;
  std::array<uint8_t, 16> Group{};
  std::string_view File;  // Parse: a view of the input's bytes

  static RenderInput Parse(std::string_view bytes) {
    std::array<uint8_t, kRenderPrefixSize> prefix{};
    std::memcpy(prefix.data(), bytes.data(), std::min(bytes.size(), prefix.size()));
    RenderInput input;
    input.View = static_cast<RenderView>(prefix[0] & 3);
    input.Earlier = (prefix[0] & 4) != 0;
    input.BothReadings = (prefix[0] & 8) != 0;
    const unsigned length = (prefix[0] >> 4) & 3;
    input.Length = length == 1   ? RenderLength::EarlierLimit
                   : length == 2 ? RenderLength::FourGiB
                                 : RenderLength::AsItIs;
    input.Comma = (prefix[0] & 0x40) != 0;
    input.Kinds = static_cast<uint16_t>(prefix[1] | prefix[2] << 8);
    input.CoordMode = prefix[3];
    input.Coord = static_cast<uint32_t>(prefix[4] | prefix[5] << 8 | prefix[6] << 16) |
                  static_cast<uint32_t>(prefix[7]) << 24;
    std::memcpy(input.Group.data(), prefix.data() + 8, input.Group.size());
    input.File = bytes.size() > prefix.size() ? bytes.substr(prefix.size()) : std::string_view();
    return input;
  }

  // The prefix Parse reads back as these choices, then file.
  std::string Bytes(std::string_view file) const {
    std::string bytes(kRenderPrefixSize, '\0');
    const unsigned length = Length == RenderLength::EarlierLimit ? 1
                            : Length == RenderLength::FourGiB    ? 2
                                                                 : 0;
    bytes[0] = static_cast<char>(static_cast<unsigned>(View) | (Earlier ? 4 : 0) |
                                 (BothReadings ? 8 : 0) | length << 4 | (Comma ? 0x40 : 0));
    bytes[1] = static_cast<char>(Kinds & 0xFF);
    bytes[2] = static_cast<char>(Kinds >> 8);
    bytes[3] = static_cast<char>(CoordMode);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((Coord >> (8 * i)) & 0xFF);
    std::memcpy(bytes.data() + 8, Group.data(), Group.size());
    bytes += file;
    return bytes;
  }
};

}  // namespace tarnwick::fuzz
