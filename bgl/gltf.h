#pragma once
// The glTF models of the newest simulators' libraries: what the model walk (bgl/model.cpp) needs
// of the chunks of a RIFF model of the form "GLTF". Each function is given the bytes of one chunk,
// as far as the walk read them, and reads nothing else; none reads past its bytes, however they
// are damaged, and each stops at the first fault with what it found before it.
//
// The chunk "GXML" is UTF-8 XML ended by zero bytes:
//   <ModelInfo guid="{...}" version="1.1" name="hangar"><LODS><LOD ModelFile="hangar_LOD0.gltf"
//   minSize="5.0"/>...</LODS></ModelInfo>
// The chunk "GLBD" holds one sub-chunk "GLB\0" per LOD, each a whole binary glTF 2.0 file: a
// 12-byte header ("glTF", version 2, length), then the JSON chunk (length, "JSON", the text padded
// with spaces or zero bytes), then the binary chunk of the geometry, which is never read. The
// textures a LOD needs are its JSON's images[].uri values.
//
// Names are given in Windows-1252, as every name of a BGL file: a character that code page lacks
// is "?". A uri is otherwise given as written (JSON's escapes decoded): whether it names a file
// to look for is the caller's to decide.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::gltf {

// Of a GXML chunk, at most this many bytes are read.
inline constexpr int64_t kModelInfoLimit = int64_t{1} << 20;
// Of a LOD's JSON, at most this many bytes are read; a longer text counts as cut there.
inline constexpr int64_t kJsonLimit = int64_t{16} << 20;
// Deepest nesting of JSON objects and arrays, and of XML elements, that is read.
inline constexpr int kDepthLimit = 64;
// The longest uri taken; a longer one is a fault (no file name is that long).
inline constexpr size_t kUriLimit = 1024;
// A binary glTF's header and its JSON chunk's header.
inline constexpr int64_t kGlbHeadSize = 20;

struct ModelInfo {
  // The name attribute of the first ModelInfo element; empty without one.
  std::string Name;
  // The ModelFile attribute of each LOD element, in order.
  std::vector<std::string> LodFiles;
  // False when the XML stopped at a fault (broken markup, an element left open).
  bool Whole = false;
};
// The model's name and LOD files from its XML, up to its first zero byte. Element and attribute
// names are matched without regard to ASCII letter case.
ModelInfo ReadModelInfo(std::span<const uint8_t> xml);

// Where a binary glTF's JSON text lies, from its first kGlbHeadSize bytes (head) and the length
// of the sub-chunk that holds it (glbSize): the JsonBytes bytes right behind the head. Not Valid
// when the head is cut short or is not that of a binary glTF 2.0 whose first chunk is JSON. A
// JSON chunk longer than the file's length or the sub-chunk allow is cut to what they hold.
struct GlbJson {
  bool Valid = false;
  int64_t JsonBytes = 0;
};
GlbJson ReadGlbHead(std::span<const uint8_t> head, int64_t glbSize);

// Calls keep(uri) for each string images[i].uri of the JSON text, in order (padding at its end
// passed over); keep returns false to stop the reading there. True when the text was read to its
// end without a fault: a syntax error, a text cut short, a uri that is not a string or too long,
// nesting deeper than kDepthLimit. The uris before a fault are given all the same.
bool ReadImageUris(std::span<const uint8_t> json,
                   const std::function<bool(std::string_view)>& keep);

}  // namespace tarnwick::gltf
