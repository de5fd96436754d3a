#pragma once
// The fixture builder for BGL files: the one writer of the format for tests, the bundled sample
// scenery, the fuzz seeds and the benchmark libraries.
//
// Two levels:
//  - Field writers (WriteHeader, WriteSectionEntry, WriteGroupHeader, ...) append one structure
//    to a ByteWriter exactly as given. Use them, with ByteWriter's Patch... calls, for any
//    layout, however damaged.
//  - BuildBgl lays out a whole file from a BglLayout: header, section table, every group table,
//    then every group's data, with offsets, counts and sizes worked out unless a field of the
//    layout overrides them. LibraryFile makes a library file as the simulator's compiler does.
//
//   std::vector<uint8_t> bytes = LibraryFile({{GuidFromText("{...}"), 10, "tree", {"bark.dds"}}});
//
// Nothing is padded or aligned unless asked for.
//
// The sizes, type codes and tags below (and the MDL ones in mdl_builder.h) are the builder's own,
// written down apart from the reader's bgl/format.h on purpose: a writer that took the reader's
// figures would make whatever the reader expects, so a reader that misreads the format would still
// pass. Keep the two independent.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/byte_writer.h"

namespace tarnwick::fixture {

using Guid = std::array<uint8_t, 16>;

// The in-memory layout of a Windows GUID: data1..data3 little-endian, then data4 as is.
Guid MakeGuid(uint32_t data1, uint16_t data2, uint16_t data3, std::array<uint8_t, 8> data4);
// Parses the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either letter case); an
// all-zero GUID when the text has another form.
Guid GuidFromText(std::string_view text);
// A GUID that differs for every n; for tests and generated libraries.
Guid NumberedGuid(uint32_t n);

// Section type codes.
inline constexpr uint32_t kTypeAirport = 0x03;
inline constexpr uint32_t kTypeVOR = 0x13;
inline constexpr uint32_t kTypeNDB = 0x17;
inline constexpr uint32_t kTypeMarkers = 0x18;
inline constexpr uint32_t kTypeBoundary = 0x20;
inline constexpr uint32_t kTypeWaypoint = 0x22;
inline constexpr uint32_t kTypeGeopol = 0x23;
inline constexpr uint32_t kTypeScenery = 0x25;
inline constexpr uint32_t kTypeNamelist = 0x27;
inline constexpr uint32_t kTypeModel = 0x2B;
inline constexpr uint32_t kTypeAddApt = 0x2C;
inline constexpr uint32_t kTypeExclusion = 0x2E;

// Where the compiler puts the section table.
inline constexpr uint32_t kCompilerTableOffset = 0x38;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kSectionEntrySize = 20;
inline constexpr size_t kGroupHeaderSize = 16;
inline constexpr size_t kModelEntrySize = 24;
inline constexpr size_t kExclusionEntrySize = 20;

// ---- Field writers -------------------------------------------------------------------------

// The 32-byte file header. The defaults are those of a compiled file.
struct HeaderFields {
  uint16_t Marker = 0x0201;
  uint16_t Word = 0x1992;
  uint32_t TableOffset = kCompilerTableOffset;
  std::array<uint8_t, 12> Bytes{0x00, 0x80, 0x3E, 0xD5, 0x9E, 0x4B,
                                0xC9, 0x01, 0x03, 0x18, 0x05, 0x08};
  int32_t SectionCount = 1;
  uint32_t Value1 = 0;
  uint32_t Value2 = 0;
};
void WriteHeader(ByteWriter& out, const HeaderFields& header);

// One 20-byte section table entry.
struct SectionEntryFields {
  uint32_t TypeCode = 0;
  uint32_t Unused = 1;  // offset 4, not interpreted by the reader
  int32_t GroupCount = 0;
  uint32_t GroupTableOffset = 0;
  int32_t GroupTableSize = 0;
};
void WriteSectionEntry(ByteWriter& out, const SectionEntryFields& entry);

// One 16-byte group header.
struct GroupHeaderFields {
  uint32_t CellID = 0;
  int32_t RecordCount = 0;
  uint32_t DataOffset = 0;
  int32_t DataSize = 0;
};
void WriteGroupHeader(ByteWriter& out, const GroupHeaderFields& group);

// A record with a 6-byte header (ID, signed 32-bit size) and then body.
void WriteRecord6(ByteWriter& out, uint16_t id, int32_t size, const std::vector<uint8_t>& body);
// A record with a 4-byte header (ID, unsigned 16-bit size), as in Scenery groups.
void WriteRecord4(ByteWriter& out, uint16_t id, uint16_t size, const std::vector<uint8_t>& body);
// A 24-byte model entry: GUID, offset of the model data from the group's data start, length.
void WriteModelEntry(ByteWriter& out, const Guid& guid, uint32_t offset, uint32_t length);

// The same, as byte vectors, for group data. The sizes default to header + body.
std::vector<uint8_t> Record6(uint16_t id, const std::vector<uint8_t>& body);
std::vector<uint8_t> Record6(uint16_t id, int32_t size, const std::vector<uint8_t>& body);
std::vector<uint8_t> Record4(uint16_t id, const std::vector<uint8_t>& body);
std::vector<uint8_t> Record4(uint16_t id, uint16_t size, const std::vector<uint8_t>& body);

// n bytes, byte i = (first + i) mod 256: recognisable filler for fixed parts.
std::vector<uint8_t> Pattern(size_t n, uint8_t first = 1);
std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts);

// ---- Whole files ---------------------------------------------------------------------------

// One group. Unset fields are worked out by BuildBgl: DataOffset is where Data lands in the
// file, DataSize is Data's length.
struct GroupLayout {
  uint32_t CellID = 0;
  int32_t RecordCount = 0;
  std::vector<uint8_t> Data;
  std::optional<uint32_t> DataOffset;
  std::optional<int32_t> DataSize;
};

// One section. GroupCount defaults to the number of groups, GroupTableOffset to where its
// table lands, GroupTableSize to 16 x groups.
struct SectionLayout {
  uint32_t TypeCode = 0;
  std::vector<GroupLayout> Groups;
  uint32_t Unused = 1;
  std::optional<int32_t> GroupCount;
  std::optional<uint32_t> GroupTableOffset;
  std::optional<int32_t> GroupTableSize;
};
// A section of that type code with those groups, everything else worked out.
SectionLayout Section(uint32_t typeCode, std::vector<GroupLayout> groups);

// A whole file. Layout: header at 0, zeros up to Header.TableOffset, the section table, the
// group tables of all sections in order, then every group's data in order; then zeros up to
// PadTo. SectionCount defaults to the number of sections (set Header.SectionCount and
// KeepSectionCount to write another value).
struct BglLayout {
  HeaderFields Header;
  bool KeepSectionCount = false;
  std::vector<SectionLayout> Sections;
  size_t PadTo = 0;
};
std::vector<uint8_t> BuildBgl(const BglLayout& layout);

// A group of records with headers, back to back; RecordCount is the number of records.
GroupLayout RecordGroup(const std::vector<std::vector<uint8_t>>& records, uint32_t cellId = 0);
// An Exclusion group of count 20-byte entries (patterned), RecordCount = count.
GroupLayout ExclusionGroup(int32_t count);

// One library object. Mdl, when not empty, is the model data as is; otherwise SimpleModel
// (mdl_builder.h) makes it from Version, Name and Textures.
struct ModelLayout {
  Guid Id{};
  int Version = 10;
  std::string Name;
  std::vector<std::string> Textures;
  std::vector<uint8_t> Mdl;
};
// A Model group as the compiler writes it: the 24-byte entries, then the models back to back;
// each entry's length is its model's byte count (RIFF size + 8), DataSize = 24 n + the sum of
// the lengths, RecordCount = n.
GroupLayout ModelGroup(const std::vector<ModelLayout>& models, uint32_t cellId = 0);
// A Model group of entries model entries that all point at the one model data mdl behind them
// (numbered GUIDs 0, 1, ...), as a damaged or hostile file may share it.
GroupLayout SharedModelGroup(const std::vector<uint8_t>& mdl, uint32_t entries);
// A compiler-style library file: section table at 0x38, one Model section with one ModelGroup.
std::vector<uint8_t> LibraryFile(const std::vector<ModelLayout>& models);

// Writes bytes to path (created or replaced); false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tarnwick::fixture
