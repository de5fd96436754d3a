#pragma once
// The facts of the BGL format the reader works by, in one place: the file's header and tables,
// the section type codes, the headerless entries, and the chunks of the MDL model data.
// The fixture builder (tests/support/) keeps its own copy of them on purpose: a writer that does
// not share the reader's figures catches a reader that misreads the format.

#include <cstdint>
#include <string_view>

namespace tarnwick {

// ---- The file -------------------------------------------------------------------------------
// Files of this many bytes or more are refused: the format's offsets are 32-bit, so they reach
// no further.
inline constexpr int64_t kBglSizeLimit = int64_t{1} << 32;
// The earlier reading (kEarlierReading) refuses files of this many bytes or more.
inline constexpr int64_t kBglEarlierSizeLimit = 0xB0000;
// The marker of a file of this format, and that of the older format, which is not read.
inline constexpr uint16_t kBglMarker = 0x0201;
inline constexpr uint16_t kBglOlderMarker = 0x0001;
// The header: marker, a word, the section table's offset, 12 bytes, the section count and two
// values.
inline constexpr int64_t kBglHeaderSize = 32;
// A section-table entry: type code, a word, group count, group table offset and size.
inline constexpr int64_t kBglSectionEntrySize = 20;
// A group header: cell ID, record count, data offset and data size.
inline constexpr int64_t kBglGroupHeaderSize = 16;

// ---- Section type codes ---------------------------------------------------------------------
inline constexpr uint32_t kBglTypeAirport = 0x03;
inline constexpr uint32_t kBglTypeVOR = 0x13;
inline constexpr uint32_t kBglTypeNDB = 0x17;
inline constexpr uint32_t kBglTypeMarkers = 0x18;
inline constexpr uint32_t kBglTypeBoundary = 0x20;
inline constexpr uint32_t kBglTypeWaypoint = 0x22;
inline constexpr uint32_t kBglTypeGeopol = 0x23;
inline constexpr uint32_t kBglTypeScenery = 0x25;
inline constexpr uint32_t kBglTypeNamelist = 0x27;
inline constexpr uint32_t kBglTypeModel = 0x2B;
inline constexpr uint32_t kBglTypeAddApt = 0x2C;
inline constexpr uint32_t kBglTypeExclusion = 0x2E;
// Types of the newest simulators' files the reader does not map: bgldump names them.
inline constexpr uint32_t kBglTypeModelBounds = 0x30;  // beside 0x2B: each model's bounds
inline constexpr uint32_t kBglTypeTerrainVectors = 0x65;

// ---- Records --------------------------------------------------------------------------------
// A record's header: its ID (16 bits) and its size (32 bits); a Scenery record's size is 16-bit.
inline constexpr int32_t kBglRecordHeaderSize = 6;
inline constexpr int32_t kBglSceneryRecordHeaderSize = 4;
// The entries of Model and Exclusion groups have no header; the reader gives their records these
// IDs.
inline constexpr uint16_t kBglModelRecordID = 0xFF00;
inline constexpr uint16_t kBglExclusionRecordID = 0xF000;
// A model entry: its GUID (16 bytes), the model data's offset from the group's data offset, and
// the data's length.
inline constexpr int32_t kBglModelEntrySize = 24;
inline constexpr int64_t kBglModelOffsetField = 16;
inline constexpr int32_t kBglExclusionEntrySize = 20;

// ---- Scenery objects ------------------------------------------------------------------------
// A placed library object: a Scenery record of this ID. Offsets from the record's start, its
// 4-byte header included: the position (longitude and latitude packed as an airport's, altitude
// in millimetres), flags, pitch, bank and heading (units of 360/65536 degrees), image complexity,
// a word not interpreted, the placement's own GUID, the library object's GUID (as a model entry's)
// and the scale (a 32-bit float). Every real file gives the record 64 bytes; one of at least 60
// holds the object's GUID whole.
inline constexpr uint16_t kBglPlacementRecordID = 0x0B;
inline constexpr int64_t kBglPlacementLongitude = 4;
inline constexpr int64_t kBglPlacementLatitude = 8;
inline constexpr int64_t kBglPlacementAltitude = 12;
inline constexpr int64_t kBglPlacementFlags = 16;
inline constexpr int64_t kBglPlacementPitch = 18;
inline constexpr int64_t kBglPlacementBank = 20;
inline constexpr int64_t kBglPlacementHeading = 22;
inline constexpr int64_t kBglPlacementImageComplexity = 24;
inline constexpr int64_t kBglPlacementInstanceGuid = 28;
inline constexpr int64_t kBglPlacementObjectGuid = 44;
inline constexpr int64_t kBglPlacementScale = 60;
inline constexpr int32_t kBglPlacementMinSize = 60;
inline constexpr int32_t kBglPlacementSize = 64;

// ---- MDL model data -------------------------------------------------------------------------
// A chunk tag: four characters, the first in the lowest byte of the little-endian field.
constexpr uint32_t ChunkTag(std::string_view text) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
inline constexpr uint32_t kTagRiff = ChunkTag("RIFF");
// The RIFF forms: FS9, FSX, and Prepar3D's, whose chunks have the layout of FSX's.
inline constexpr uint32_t kTagMdl9 = ChunkTag("MDL9");
inline constexpr uint32_t kTagMdlx = ChunkTag("MDLX");
inline constexpr uint32_t kTagPv20 = ChunkTag("PV20");
// The containers the walk enters, the model's name, and the texture list.
inline constexpr uint32_t kTagExte = ChunkTag("EXTE");
inline constexpr uint32_t kTagMdld = ChunkTag("MDLD");
inline constexpr uint32_t kTagMdln = ChunkTag("MDLN");
inline constexpr uint32_t kTagText = ChunkTag("TEXT");
// A texture name's field, zero-padded; in FS9's TEXT chunk each follows a 16-byte entry head.
inline constexpr int64_t kBglTextureNameWidth = 64;
inline constexpr int64_t kBglFs9TextureEntryHead = 16;

}  // namespace tarnwick
