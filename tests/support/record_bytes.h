#pragma once
// Fixture builder for the structured records: airport trees (headed children and counted lists),
// VOR and NDB records, and name-list records with their five name tables and index.
//
// Every function returns the bytes of ONE record as it lies in a group's record data, starting
// with its header. Nothing is padded or aligned; sizes are computed from what was written unless
// the caller declares another one, so damaged layouts are as easy to build as valid ones.
//
// Typical use (an airport with one runway-like child and a counted list):
//
//   auto bytes = AirportRecord({.Ident = 0x1234})
//                    .Child(RecordBytes(4).AppendZeros(46))
//                    .Child(CountedListRecord(26, 3))
//                    .Bytes();
//
// To read such a record directly, put its bytes in a BglImage, seek past the 6-byte header and
// make the record with the header's ID and size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/byte_writer.h"

namespace tarnwick::fixture {

// A record with a 6-byte header: ID (unsigned 16-bit), then a signed 32-bit size that counts the
// header, the fixed part and everything nested in the record. The body is whatever is appended,
// in order: fixed-part bytes, list entries, headed children.
class RecordBytes {
 public:
  explicit RecordBytes(uint16_t id) : id_(id) {}

  // Appends raw body bytes (a fixed part, list entries, trailing bytes).
  RecordBytes& Append(const std::vector<uint8_t>& bytes);
  RecordBytes& AppendZeros(size_t count);
  // Appends a headed child: its header and whole body.
  RecordBytes& Child(const RecordBytes& child);
  // The size written in the header; by default 6 + the body's length.
  RecordBytes& DeclareSize(int32_t size);

  uint16_t Id() const { return id_; }
  int32_t DeclaredSize() const;
  size_t BodyLength() const { return body_.size(); }
  // Header and body.
  std::vector<uint8_t> Bytes() const;

 private:
  uint16_t id_;
  std::vector<uint8_t> body_;
  std::optional<int32_t> declared_;
};

// A record of the given ID whose fixed part is fixedSize bytes of fill, with no children yet.
RecordBytes WithFixedPart(uint16_t id, size_t fixedSize, uint8_t fill = 0);

// --- Airport trees ---

// The fields of an airport record's (ID 3) 46-byte fixed part that the system interprets; every
// other byte is 0.
struct AirportFields {
  uint32_t Longitude = 0;  // packed, fixed-part offset 6
  uint32_t Latitude = 0;   // packed, offset 10
  int32_t Altitude = 0;    // thousandths of a metre, offset 14
  float MagVar = 0.0f;     // degrees, offset 30
  uint32_t Ident = 0;      // packed identifier (base 38, shifted left by 5), offset 34
};

inline constexpr size_t kAirportFixedPart = 46;

// An airport identifier of upper-case letters and digits packed as the records hold it: base-38
// digits (0..9 are 2..11, A..Z 12..37), shifted left by 5.
uint32_t PackedIdent(std::string_view letters);

// The 46-byte fixed part of an airport record.
std::vector<uint8_t> AirportFixedPart(const AirportFields& fields);
// An ID-3 record with that fixed part and no children yet (add them with Child).
RecordBytes AirportRecord(const AirportFields& fields);

// count entries of entrySize bytes; every byte of entry i is (i + 1) mod 256, so tests can tell
// the entries apart.
std::vector<uint8_t> ListEntries(size_t count, size_t entrySize);

// An airport-tree record with counted lists, laid out as the reader expects for its ID: the fixed
// part with the count(s) in place, then the entries (filled by ListEntries):
//   26: 2-byte fixed part, 16-bit count at 0, 12-byte entries
//   28: 2-byte fixed part, 16-bit count at 0, 20-byte entries
//   34: 22-byte fixed part, 8-bit count at 1 (count is cut to 8 bits), 34-byte entries
//   45..47: 2-byte fixed part, 16-bit count at 0, 44-byte entries
//   48: 6-byte fixed part, counts at 2 (8-byte entries) and 4 (secondCount, 6-byte entries)
//   55: 3-byte fixed part, 16-bit count at 1 (unaligned), 8-byte entries
// The declared size is 6 + fixed part + entries, which for 48 and 55 leaves no trailing bytes;
// Append and DeclareSize change that. Any other ID gives a record with an empty body.
RecordBytes CountedListRecord(uint16_t id, uint16_t count, uint16_t secondCount = 0);

// --- Name lists ---

// One 20-byte index entry.
struct NameIndexEntry {
  uint8_t Region = 0;
  uint8_t Country = 0;
  uint16_t StateWord = 0;  // the state index is this word shifted right by 4
  uint16_t City = 0;
  uint16_t Airport = 0;
  uint32_t Ident = 0;  // packed airport identifier, as in the airport record
};

std::vector<uint8_t> NameIndexEntryBytes(const NameIndexEntry& entry);

// The five name tables, in record order.
enum NameTable : size_t { kRegions, kCountries, kStates, kCities, kAirportNames };

struct NameListLayout {
  uint16_t ID = 0x27;
  // Size written in the header. Records made by the simulator's compiler declare 0; the reader
  // takes the record's length from its group.
  int32_t DeclaredSize = 0;
  std::array<std::vector<std::string>, 5> Tables;  // indexed by NameTable
  std::vector<NameIndexEntry> Index;
};

// Byte positions within a name-list record (from its header), for tests that damage one field.
inline constexpr size_t kNameListFixedPart = 36;
inline constexpr size_t NameCountAt(NameTable table) {
  return 6 + 2 * table;
}
inline constexpr size_t kIndexCountAt = 16;
inline constexpr size_t NameTableOffsetAt(NameTable table) {
  return 18 + 4 * table;
}
inline constexpr size_t kIndexOffsetAt = 38;

// A name-list record: header, the 36-byte fixed part, then each table (its 32-bit name offsets
// followed by the zero-terminated names, in table order), then the index. A table without names
// takes no bytes and its offset points where the next part starts. Offsets count from the
// record's header. Names are written as given, so a name may be empty.
std::vector<uint8_t> NameListRecord(const NameListLayout& layout);

}  // namespace tarnwick::fixture
