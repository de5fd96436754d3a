#include "bgl/namelist.h"

#include <algorithm>
#include <limits>

#include "bgl/format.h"
#include "bgl/result.h"

namespace tarnwick {

namespace {

constexpr int32_t kNameListFixedPart = 36;
constexpr int32_t kIndexEntrySize = 20;
constexpr int64_t kHeaderAndFixedPart = kBglRecordHeaderSize + kNameListFixedPart;

// Fixed-part offsets: five name counts, the index count, five table offsets, the index offset.
constexpr int64_t NameCountAt(int table) {
  return 2 * table;
}
constexpr int64_t kIndexCountAt = 10;
constexpr int64_t TableOffsetAt(int table) {
  return 12 + 4 * table;
}
constexpr int64_t kIndexOffsetAt = 32;

// Guard: name offsets are trusted, so a table of 65535 offsets that all point at one long run of
// non-zero bytes would cost 65535 times that run. The text of all names of one record is
// therefore bounded by this many bytes per byte of the file. The names of a real record lie
// inside it one after another and take at most its length; the factor leaves room for names that
// share bytes. A record's names thus cost at most this multiple of the file plus a fixed amount
// per name (at most 5 x 65535 names, since the counts are 16-bit).
constexpr int64_t kNameBytesPerFileByte = 4;

// Reads one zero-terminated name at the current position into text, one byte per read. The name
// ends at a zero byte, at the end of the file or after limit bytes, and holds the bytes read
// before that; when it holds none it is the one-character string of a zero byte. Returns the
// number of name bytes read.
int64_t ReadNameInto(BglImage& file, int64_t limit, std::string& text) {
  text.clear();
  char byte = 0;
  while (static_cast<int64_t>(text.size()) < limit && file.Read(&byte, 1) == 1 && byte != '\0') {
    text.push_back(byte);
  }
  const auto length = static_cast<int64_t>(text.size());
  if (text.empty()) text.push_back('\0');
  return length;
}

// The five tables, region to airport names, in order; a table whose count is 0 is not touched.
// Every kept name, with its text, draws on the load's allowance: many groups can share one
// record's bytes, and each would make up to 5 x 65535 names of them. False, with the names read
// so far kept, once the allowance is spent.
bool ReadNameTables(TNamelistBGLItem& list, BglImage& file, int64_t recordStart) {
  int64_t budget = kNameBytesPerFileByte * file.Length();
  std::vector<uint8_t> offsets;
  std::string name;
  for (int table = 0; table < kNameTableCount; ++table) {
    const int64_t count = list.NameCount(static_cast<NameTable>(table));
    if (count == 0) continue;
    // All positions are sums in 64 bits of a start within the file and unsigned 32-bit values, so
    // none can wrap; a position beyond the end reads nothing.
    const int64_t tableAt = recordStart + LoadU32(list.Data, TableOffsetAt(table));
    file.Seek(tableAt, SeekFrom::Begin);
    offsets.assign(static_cast<size_t>(4 * count), 0);  // offsets not delivered stay 0
    file.Read(offsets.data(), 4 * count);
    const int64_t namesAt = tableAt + 4 * count;
    for (int64_t i = 0; i < count; ++i) {
      file.Seek(namesAt + LoadU32(offsets, 4 * i), SeekFrom::Begin);
      // A name is kept only when the allowance pays for it: none is read longer than that.
      budget -= ReadNameInto(file, std::min(budget, file.Unspent()), name);
      if (!file.Spend(allowance::kStringObject + allowance::TextBlock(name.size()))) {
        return false;
      }
      list.Names.push_back(name);  // a copy, sized to the name
    }
  }
  return true;
}

// The index entries, each a child record with ID 0xF027 made from the next 20 bytes. The result
// is that of the last entry; an entry that fails is freed and the walk goes on.
//
// Guard: the count is trusted, and entries beyond the end of the file read nothing. Those entries
// are all alike (zero-filled, same outcome), so the walk stops after the first of them: the list
// then holds at most the entries the rest of the file can supply plus one, and the result is the
// one the last entry would have given. Links made from the dropped entries would all be equal to
// the one kept (identifier 0, the same names), which comes first.
void ReadIndexEntries(TNamelistBGLItem& list, BglImage& file, int64_t recordStart,
                      int32_t& result) {
  const int64_t count = LoadU16(list.Data, kIndexCountAt);
  if (count == 0) return;
  file.Seek(recordStart + LoadU32(list.Data, kIndexOffsetAt), SeekFrom::Begin);
  for (int64_t made = 0; made < count; ++made) {
    const bool beyondEnd = file.Position() >= file.Length();
    auto entry = TNewBGLItem::Make<TNamelistBGLItem>(file, kNameIndexEntryID, kIndexEntrySize,
                                                     result, list.Nesting + 1);
    if (result == kBglOk) list.Children.push_back(std::move(entry));
    if (beyondEnd) return;
  }
}

}  // namespace

uint16_t TNamelistBGLItem::NameCount(NameTable table) const {
  return LoadU16(Data, NameCountAt(static_cast<int>(table)));
}

NameIndexEntry TNamelistBGLItem::IndexEntry() const {
  NameIndexEntry entry;
  entry.Region = LoadU8(Data, 0);
  entry.Country = LoadU8(Data, 1);
  entry.State = static_cast<uint16_t>(LoadU16(Data, 2) >> 4);
  entry.City = LoadU16(Data, 4);
  entry.Airport = LoadU16(Data, 6);
  entry.Ident = LoadU32(Data, 8);
  return entry;
}

bool TNamelistBGLItem::SetupData() {
  switch (ID) {
    case kNameListRecordID:
      AllocData(kNameListFixedPart);
      AllowsSubs = true;
      break;
    case kNameIndexEntryID:
      AllocData(kIndexEntrySize);
      break;
    default:
      AllocRestOfRecord();
      break;
  }
  return true;
}

void TNamelistBGLItem::ReadChildren(BglImage& file, int32_t& result) {
  result = kBglOk;
  if (ID == kNameListRecordID) {
    // The record starts 42 bytes back, before its header and fixed part; all offsets count from
    // there. The seek can only fail when the fixed part was cut short by the end of a file of
    // fewer than 42 bytes: the tables and the index then lie nowhere, which reading from the end
    // of the file gives (every name a zero byte, every entry zero-filled).
    int64_t recordStart = file.Seek(-kHeaderAndFixedPart, SeekFrom::Current);
    if (recordStart < 0) recordStart = file.Length();
    if (ReadNameTables(*this, file, recordStart)) {
      ReadIndexEntries(*this, file, recordStart, result);
    } else {
      result = kBglBadRecord;
    }
  }
  ChildCount = static_cast<int32_t>(Children.size());
}

std::string TNamelistBGLItem::ReadName(BglImage& file) {
  std::string name;
  ReadNameInto(file, std::numeric_limits<int64_t>::max(), name);
  return name;
}

}  // namespace tarnwick
