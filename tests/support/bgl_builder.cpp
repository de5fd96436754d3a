/*
 * Turns descriptions of BGL structures into exact bytes for test fixtures. The small writers
 * append one structure's fields to a ByteWriter in file order and take the values as given,
 * without checks. BuildBgl first walks the layout to work out where each table and data block
 * lands, then writes in that same order. The group makers fill a group's data and record count but
 * leave its offset and size unset, so that BuildBgl derives them.
 */
#include "tests/support/bgl_builder.h"

#include <fstream>

#include "tests/support/mdl_builder.h"

namespace tarnwick::fixture {

Guid MakeGuid(uint32_t data1, uint16_t data2, uint16_t data3, std::array<uint8_t, 8> data4) {
  // Going through ByteWriter gives little-endian fields on any host: 0x7A3C0001 is stored as 01 00
  // 3C 7A. The fields add up to 4 + 2 + 2 + 8 = 16 bytes, exactly the size of Guid.
  ByteWriter out;
  out.U32(data1).U16(data2).U16(data3);
  for (uint8_t b : data4) out.U8(b);
  Guid guid{};
  for (size_t i = 0; i < guid.size(); ++i) guid[i] = out.Bytes()[i];
  return guid;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads digits hexadecimal digits of text from at; false when one is missing.
bool ParseHex(std::string_view text, size_t at, int digits, uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    // The end of text counts as a missing digit, so the index is checked before the character is
    // read.
    const int digit = at + i < text.size() ? HexDigit(text[at + i]) : -1;
    if (digit < 0) return false;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return true;
}
}  // namespace

Guid GuidFromText(std::string_view text) {
  // 38 is two braces, four hyphens and 32 digits. The length is tested first, which makes the
  // fixed indices after it valid.
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-') {
    return Guid{};
  }
  uint32_t data1 = 0, data2 = 0, data3 = 0;
  std::array<uint8_t, 8> data4{};
  bool ok =
      ParseHex(text, 1, 8, data1) && ParseHex(text, 10, 4, data2) && ParseHex(text, 15, 4, data3);
  // Where each digit pair of data4 starts. The step from 22 to 25 passes over the hyphen at 24.
  static constexpr size_t kData4At[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8 && ok; ++i) {
    uint32_t byte = 0;
    ok = ParseHex(text, kData4At[i], 2, byte);
    data4[i] = static_cast<uint8_t>(byte);
  }
  // One bad digit discards the whole GUID, never leaving a partly parsed one.
  if (!ok) return Guid{};
  return MakeGuid(data1, static_cast<uint16_t>(data2), static_cast<uint16_t>(data3), data4);
}

Guid NumberedGuid(uint32_t n) {
  // All four bytes of n go into data4, which alone keeps the results distinct. For n = 0x0102,
  // data1 is 0x7A3C0102, data2 is 0x1F02 and the middle of data4 is 00 00 01 02.
  return MakeGuid(0x7A3C0000u + n, static_cast<uint16_t>(0x1F00 + (n & 0xFF)), 0x4D2E,
                  {0x9B, 0x41, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                   static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0x5E, 0xC7});
}

void WriteHeader(ByteWriter& out, const HeaderFields& header) {
  // TableOffset lands at offset 4 and SectionCount at 20, which matters to code that patches a
  // built file.
  out.U16(header.Marker).U16(header.Word).U32(header.TableOffset);
  for (uint8_t b : header.Bytes) out.U8(b);
  out.I32(header.SectionCount).U32(header.Value1).U32(header.Value2);
}

void WriteSectionEntry(ByteWriter& out, const SectionEntryFields& entry) {
  out.U32(entry.TypeCode).U32(entry.Unused).I32(entry.GroupCount).U32(entry.GroupTableOffset);
  out.I32(entry.GroupTableSize);
}

void WriteGroupHeader(ByteWriter& out, const GroupHeaderFields& group) {
  out.U32(group.CellID).I32(group.RecordCount).U32(group.DataOffset).I32(group.DataSize);
}

void WriteRecord6(ByteWriter& out, uint16_t id, int32_t size, const std::vector<uint8_t>& body) {
  // size is not compared with body, so a record can declare a length other than its real one.
  out.U16(id).I32(size).Bytes(body);
}

void WriteRecord4(ByteWriter& out, uint16_t id, uint16_t size, const std::vector<uint8_t>& body) {
  out.U16(id).U16(size).Bytes(body);
}

void WriteModelEntry(ByteWriter& out, const Guid& guid, uint32_t offset, uint32_t length) {
  for (uint8_t b : guid) out.U8(b);
  out.U32(offset).U32(length);
}

std::vector<uint8_t> Record6(uint16_t id, const std::vector<uint8_t>& body) {
  return Record6(id, static_cast<int32_t>(6 + body.size()), body);
}

std::vector<uint8_t> Record6(uint16_t id, int32_t size, const std::vector<uint8_t>& body) {
  ByteWriter out;
  WriteRecord6(out, id, size, body);
  return out.Take();
}

std::vector<uint8_t> Record4(uint16_t id, const std::vector<uint8_t>& body) {
  // The size field has 16 bits, so the declared size matches only for a body of up to 65531 bytes.
  return Record4(id, static_cast<uint16_t>(4 + body.size()), body);
}

std::vector<uint8_t> Record4(uint16_t id, uint16_t size, const std::vector<uint8_t>& body) {
  ByteWriter out;
  WriteRecord4(out, id, size, body);
  return out.Take();
}

std::vector<uint8_t> Pattern(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
  ByteWriter out;
  for (const auto& part : parts) out.Bytes(part);
  return out.Take();
}

std::vector<uint8_t> BuildBgl(const BglLayout& layout) {
  ByteWriter out;
  HeaderFields header = layout.Header;
  if (!layout.KeepSectionCount) header.SectionCount = static_cast<int32_t>(layout.Sections.size());
  WriteHeader(out, header);
  // A TableOffset below 32 adds no padding: the table then directly follows the header, while the
  // header still states the given value.
  out.PadTo(header.TableOffset);

  // Where everything lands: the section table, then the group tables, then the group data.
  size_t at = out.Size() + kSectionEntrySize * layout.Sections.size();
  // With the default header, one section and one group, the group table starts at 56 + 20 = 76 and
  // the data at 76 + 16 = 92.
  std::vector<size_t> tableAt;
  for (const SectionLayout& section : layout.Sections) {
    tableAt.push_back(at);
    at += kGroupHeaderSize * section.Groups.size();
  }
  std::vector<std::vector<size_t>> dataAt;
  for (const SectionLayout& section : layout.Sections) {
    // A section without groups still gets its empty row, so that dataAt stays indexed by section.
    dataAt.emplace_back();
    for (const GroupLayout& group : section.Groups) {
      dataAt.back().push_back(at);
      at += group.Data.size();
    }
  }

  for (size_t s = 0; s < layout.Sections.size(); ++s) {
    const SectionLayout& section = layout.Sections[s];
    // An override changes only the number written; the tables and data stay where the first pass
    // placed them.
    WriteSectionEntry(out,
                      {section.TypeCode, section.Unused,
                       section.GroupCount.value_or(static_cast<int32_t>(section.Groups.size())),
                       section.GroupTableOffset.value_or(static_cast<uint32_t>(tableAt[s])),
                       section.GroupTableSize.value_or(
                           static_cast<int32_t>(kGroupHeaderSize * section.Groups.size()))});
  }
  for (size_t s = 0; s < layout.Sections.size(); ++s) {
    const SectionLayout& section = layout.Sections[s];
    for (size_t g = 0; g < section.Groups.size(); ++g) {
      const GroupLayout& group = section.Groups[g];
      WriteGroupHeader(out, {group.CellID, group.RecordCount,
                             group.DataOffset.value_or(static_cast<uint32_t>(dataAt[s][g])),
                             group.DataSize.value_or(static_cast<int32_t>(group.Data.size()))});
    }
  }
  // This order must match the pass that filled dataAt, or the written offsets would point at other
  // groups' data.
  for (const SectionLayout& section : layout.Sections) {
    for (const GroupLayout& group : section.Groups) out.Bytes(group.Data);
  }
  out.PadTo(layout.PadTo);
  return out.Take();
}

SectionLayout Section(uint32_t typeCode, std::vector<GroupLayout> groups) {
  SectionLayout section;
  section.TypeCode = typeCode;
  section.Groups = std::move(groups);
  return section;
}

GroupLayout RecordGroup(const std::vector<std::vector<uint8_t>>& records, uint32_t cellId) {
  GroupLayout group;
  group.CellID = cellId;
  // Counts the vectors, so each one must hold exactly one record, header included.
  group.RecordCount = static_cast<int32_t>(records.size());
  group.Data = Concat(records);
  return group;
}

GroupLayout ExclusionGroup(int32_t count) {
  GroupLayout group;
  group.RecordCount = count;
  for (int32_t i = 0; i < count; ++i) {
    // The pattern runs on from entry to entry and wraps at 256: entry 13 starts with 260 - 256 =
    // 4.
    const std::vector<uint8_t> entry = Pattern(kExclusionEntrySize, static_cast<uint8_t>(i * 20));
    group.Data.insert(group.Data.end(), entry.begin(), entry.end());
  }
  return group;
}

GroupLayout SharedModelGroup(const std::vector<uint8_t>& mdl, uint32_t entries) {
  ByteWriter data;
  for (uint32_t i = 0; i < entries; ++i) {
    // Every entry gets the same offset, just behind the entry table: 72 for three entries.
    WriteModelEntry(data, NumberedGuid(i), 24 * entries, static_cast<uint32_t>(mdl.size()));
  }
  data.Bytes(mdl);
  GroupLayout group;
  group.RecordCount = static_cast<int32_t>(entries);
  group.Data = data.Take();
  return group;
}

GroupLayout ModelGroup(const std::vector<ModelLayout>& models, uint32_t cellId) {
  std::vector<std::vector<uint8_t>> data;
  for (const ModelLayout& model : models) {
    // All models are built before any entry is written, because the entries need their sizes.
    data.push_back(model.Mdl.empty() ? SimpleModel(model.Version, model.Name, model.Textures)
                                     : model.Mdl);
  }
  ByteWriter out;
  // Offsets count from the group's data start. Two models of 100 and 60 bytes get offsets 48 and
  // 148.
  size_t offset = kModelEntrySize * models.size();
  for (size_t i = 0; i < models.size(); ++i) {
    WriteModelEntry(out, models[i].Id, static_cast<uint32_t>(offset),
                    static_cast<uint32_t>(data[i].size()));
    offset += data[i].size();
  }
  for (const auto& mdl : data) out.Bytes(mdl);

  GroupLayout group;
  group.CellID = cellId;
  group.RecordCount = static_cast<int32_t>(models.size());
  group.Data = out.Take();
  return group;
}

std::vector<uint8_t> LibraryFile(const std::vector<ModelLayout>& models) {
  BglLayout layout;
  layout.Sections.push_back(Section(kTypeModel, {ModelGroup(models)}));
  return BuildBgl(layout);
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the state is tested afterwards to catch a late write failure.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace tarnwick::fixture
