/*
 * Assembles records as bytes. A RecordBytes gathers a body, and its 6-byte header is put in front
 * only when Bytes is called, so the size follows whatever was appended unless one was declared.
 * Name lists are written straight through, with offsets patched in once their targets are reached.
 */
#include "tests/support/record_bytes.h"

#include "tests/support/byte_writer.h"

namespace tarnwick::fixture {

RecordBytes& RecordBytes::Append(const std::vector<uint8_t>& bytes) {
  body_.insert(body_.end(), bytes.begin(), bytes.end());
  return *this;
}

RecordBytes& RecordBytes::AppendZeros(size_t count) {
  body_.insert(body_.end(), count, 0);
  return *this;
}

// Copies the child as it stands now, header included; finish the child first, since later changes
// to it do not reach this record.
RecordBytes& RecordBytes::Child(const RecordBytes& child) {
  return Append(child.Bytes());
}

RecordBytes& RecordBytes::DeclareSize(int32_t size) {
  declared_ = size;
  return *this;
}

// A declared size replaces the computed one without touching the body, so the two may disagree on
// purpose.
int32_t RecordBytes::DeclaredSize() const {
  return declared_ ? *declared_ : static_cast<int32_t>(6 + body_.size());
}

std::vector<uint8_t> RecordBytes::Bytes() const {
  ByteWriter w;
  w.U16(id_).I32(DeclaredSize()).Bytes(body_);
  return w.Take();
}

RecordBytes WithFixedPart(uint16_t id, size_t fixedSize, uint8_t fill) {
  RecordBytes record(id);
  record.Append(std::vector<uint8_t>(fixedSize, fill));
  return record;
}

// Base 38 with digits as 2 to 11 and letters as 12 to 37: "A1" is 12 * 38 + 3 = 459, shifted to
// 14688. Takes upper-case letters and digits only; five characters still fit in 32 bits.
uint32_t PackedIdent(std::string_view letters) {
  uint32_t value = 0;
  for (const char c : letters) {
    const bool digit = c >= '0' && c <= '9';
    value = value * 38 + static_cast<uint32_t>(digit ? c - '0' + 2 : c - 'A' + 12);
  }
  return value << 5;
}

// Offsets here start behind the record header, so the longitude at 6 lies at 12 in the record.
std::vector<uint8_t> AirportFixedPart(const AirportFields& fields) {
  ByteWriter w;
  w.Zeros(6).U32(fields.Longitude).U32(fields.Latitude).I32(fields.Altitude);
  w.PadTo(30).F32(fields.MagVar).U32(fields.Ident);
  w.PadTo(kAirportFixedPart);
  return w.Take();
}

RecordBytes AirportRecord(const AirportFields& fields) {
  RecordBytes record(3);
  record.Append(AirportFixedPart(fields));
  return record;
}

std::vector<uint8_t> ListEntries(size_t count, size_t entrySize) {
  std::vector<uint8_t> bytes;
  bytes.reserve(count * entrySize);
  // Each entry is filled with its number from 1, wrapping to 0 at the 256th, so a misplaced read
  // shows.
  for (size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), entrySize, uint8_t(i + 1));
  return bytes;
}

RecordBytes CountedListRecord(uint16_t id, uint16_t count, uint16_t secondCount) {
  RecordBytes record(id);
  ByteWriter fixed;
  size_t entrySize = 0;
  switch (id) {
    case 26:
    case 28:
    case 45:
    case 46:
    case 47:
      fixed.U16(count);
      entrySize = id == 26 ? 12 : id == 28 ? 20 : 44;
      break;
    case 34:
      fixed.U8(0).U8(static_cast<uint8_t>(count)).PadTo(22);
      // The count field is one byte, so the entries follow the cut value: 300 writes 44 in both
      // places.
      count = static_cast<uint8_t>(count);
      entrySize = 34;
      break;
    case 48:
      fixed.U16(0).U16(count).U16(secondCount);
      record.Append(fixed.Take()).Append(ListEntries(count, 8)).Append(ListEntries(secondCount, 6));
      return record;
    case 55:
      fixed.U8(0).U16(count);
      entrySize = 8;
      break;
    default:
      return record;
  }
  record.Append(fixed.Take()).Append(ListEntries(count, entrySize));
  return record;
}

std::vector<uint8_t> NameIndexEntryBytes(const NameIndexEntry& entry) {
  ByteWriter w;
  w.U8(entry.Region).U8(entry.Country).U16(entry.StateWord).U16(entry.City).U16(entry.Airport);
  w.U32(entry.Ident).Zeros(8);
  return w.Take();
}

std::vector<uint8_t> NameListRecord(const NameListLayout& layout) {
  ByteWriter w;
  w.U16(layout.ID).I32(layout.DeclaredSize);
  for (const auto& table : layout.Tables) w.U16(static_cast<uint16_t>(table.size()));
  w.U16(static_cast<uint16_t>(layout.Index.size()));
  const size_t offsetsAt = w.Size();
  w.Zeros(4 * 6);  // five table offsets and the index offset, patched below

  for (size_t t = 0; t < layout.Tables.size(); ++t) {
    const auto& names = layout.Tables[t];
    // Table offsets count from the start of the record; an empty table still gets one.
    w.PatchU32(offsetsAt + 4 * t, static_cast<uint32_t>(w.Size()));
    const size_t nameOffsetsAt = w.Size();
    w.Zeros(4 * names.size());
    const size_t areaAt = w.Size();
    for (size_t i = 0; i < names.size(); ++i) {
      // Name offsets count from the end of this table's offset array: "AB" and "C" get 0 and 3.
      w.PatchU32(nameOffsetsAt + 4 * i, static_cast<uint32_t>(w.Size() - areaAt));
      w.Text(names[i]).U8(0);
    }
  }
  // Slot 5 follows the five table offsets.
  w.PatchU32(offsetsAt + 4 * 5, static_cast<uint32_t>(w.Size()));
  for (const auto& entry : layout.Index) w.Bytes(NameIndexEntryBytes(entry));
  return w.Take();
}

}  // namespace tarnwick::fixture
