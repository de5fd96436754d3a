#include "bgl/bgl_file.h"

#include <algorithm>
#include <memory>

#include "bgl/namelist.h"
#include "platform/file.h"
#include "platform/notice.h"

namespace tarnwick {

namespace {

// The bytes of a file read whole into buffer, as an image of what was delivered: the whole file
// when it is shorter than limit, else only the header, which decides every result up to and
// including the size test. When the length cannot be taken, as many bytes as the earlier
// reading accepts are read, and an image that fills them counts as too large.
BglImage ReadFileImage(platform::InputFile& input, int64_t length, int64_t limit,
                       ImageBuffer& buffer, int64_t floor) {
  int64_t wanted = kBglEarlierSizeLimit;
  if (length >= limit) wanted = kBglHeaderSize;
  if (length >= 0 && length < limit) wanted = length;
  uint8_t* bytes = buffer.StorageFor(static_cast<size_t>(wanted));
  const int64_t delivered = input.Read(bytes, wanted);
  return BglImage(
      std::span<const uint8_t>(bytes, static_cast<size_t>(delivered > 0 ? delivered : 0)), floor);
}

constexpr int64_t kFreeSectionEntries = allowance::kCountedBytes / kBglSectionEntrySize + 1;

platform::Notifier& NotifierOf(const LoadOptions& options) {
  return options.Notifier != nullptr ? *options.Notifier : platform::HostNotifier();
}

// The cell at position in cells, or none when the position lies outside them.
const std::string* CellAt(const std::vector<std::unique_ptr<std::string>>& cells,
                          int64_t position) {
  if (position < 0 || position >= static_cast<int64_t>(cells.size())) return nullptr;
  return cells[static_cast<size_t>(position)].get();
}

// The bytes of the five names a link leads to.
int64_t NameText(const TAirportNameLink& link) {
  int64_t text = 0;
  for (const std::string* name :
       {link.Region, link.Country, link.State, link.City, link.AirportName}) {
    if (name != nullptr) text += static_cast<int64_t>(name->size());
  }
  return text;
}

}  // namespace

const char* BglResultText(int32_t result) {
  switch (result) {
    case kBglOk:
      return "loaded";
    case kBglBadMarker:
      return "not a BGL file of this format, or it cannot be opened";
    case kBglBadSectionTable:
      return "bad section table offset or section count";
    case kBglTooLarge:
      return "file too large";
    case kBglShortSectionTable:
      return "section table cut short";
    case kBglShortGroupTable:
      return "group table cut short";
    case kBglBadGroup:
      return "records do not add up to their group";
    case kBglBadRecord:
      return "a record cannot be read";
    default:
      return "unknown result";
  }
}

TNewBGL::TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds)
    : TNewBGL(fileName, result, kinds, LoadOptions{}) {}

TNewBGL::TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds,
                 platform::Notifier& notifier, const BglReading& reading)
    : TNewBGL(fileName, result, kinds, LoadOptions{.Reading = reading, .Notifier = &notifier}) {}

TNewBGL::TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds,
                 ImageBuffer& buffer, const BglReading& reading)
    : TNewBGL(fileName, result, kinds, LoadOptions{.Reading = reading, .Buffer = &buffer}) {}

TNewBGL::TNewBGL(const std::string& fileName, std::vector<uint8_t> bytes, int32_t& result,
                 TBGLSectionKinds kinds, platform::Notifier& notifier, int64_t allowanceFloor,
                 const BglReading& reading)
    : TNewBGL(fileName, std::move(bytes), result, kinds,
              LoadOptions{
                  .Reading = reading, .Notifier = &notifier, .AllowanceFloor = allowanceFloor}) {}

TNewBGL::TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds,
                 const LoadOptions& options)
    : Reading(options.Reading) {
  if (options.Buffer != nullptr) {
    Open(fileName, result, kinds, options);
    return;
  }
  ImageBuffer buffer;
  LoadOptions own = options;
  own.Buffer = &buffer;
  Open(fileName, result, kinds, own);
}

TNewBGL::TNewBGL(const std::string& fileName, std::vector<uint8_t> bytes, int32_t& result,
                 TBGLSectionKinds kinds, const LoadOptions& options)
    : FileName(fileName), RequestedKinds(kinds), Reading(options.Reading) {
  BglImage image(std::move(bytes), options.AllowanceFloor);
  FileSize = image.Length() + 1;
  Position = static_cast<int32_t>(image.Seek(0, SeekFrom::Begin));
  result = Load(image, options);
}

void TNewBGL::Open(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds,
                   const LoadOptions& options) {
  FileName = fileName;
  RequestedKinds = kinds;
  // The file is held only here.
  std::unique_ptr<platform::InputFile> input;
  if (!platform::InputFile::Open(fileName, input, OpenError)) {
    // As a read from a handle that failed to open: nothing delivered, the marker test fails.
    Position = -1;
    result = kBglBadMarker;
    return;
  }
  const int64_t length = input->Seek(0, platform::SeekOrigin::End);
  FileSize = length >= 0 ? length + 1 : 0;
  Position = static_cast<int32_t>(input->Seek(0, platform::SeekOrigin::Begin));
  if (length >= options.WholeFileLimit && length < SizeLimitOf(Reading)) {
    FilePages pages(*input, length, options.Buffer->StorageFor(FilePages::kStorage));
    BglImage image(pages, options.AllowanceFloor);
    result = Load(image, options);
    FileReads = pages.SystemReads();
    FileBytesRead = pages.BytesRead();
    return;
  }
  // Everything after this one read is served from memory.
  const int64_t limit = std::min(options.WholeFileLimit, SizeLimitOf(Reading));
  BglImage image = ReadFileImage(*input, length, limit, *options.Buffer, options.AllowanceFloor);
  input.reset();
  FileReads = 1;
  FileBytesRead = image.Length();
  result = Load(image, options);
}

int32_t TNewBGL::Load(BglImage& file, const LoadOptions& options) {
  // The arena's first block is the image's size, which holds the records of most files (their
  // fixed parts and names are copies of some of its bytes), from 4 KiB to 64 KiB: a larger first
  // block would be a fresh mapping for every big file, where blocks that double reuse the heap.
  constexpr size_t kSmallestBlock = 4096;
  memory_.emplace(std::clamp(static_cast<size_t>(file.Length()), kSmallestBlock, size_t{64} << 10));
  file.UseMemory(&*memory_);
  file.UseReading(Reading);
  file.UseBudget(options.Budget);
  int32_t result = ReadHeader(file);
  if (result == kBglOk) result = ReadSectionTable(file);
  if (result == kBglOk) result = LoadSections(file, NotifierOf(options));
  BudgetDrawn = file.Drawn();
  AllowanceSpent = file.Allowance() - file.Unspent();
  return result;
}

int32_t TNewBGL::ReadHeader(BglImage& file) {
  ReadField(file, Marker);
  if (Marker != kBglMarker) return kBglBadMarker;

  ReadField(file, HeaderWord);
  ReadField(file, SectionTableOffset);
  file.Read(HeaderBytes.data(), static_cast<int64_t>(HeaderBytes.size()));
  ReadField(file, SectionCount);
  ReadField(file, HeaderValue1);
  ReadField(file, HeaderValue2);

  // Position is 32-bit signed: a table offset of 2^31 or more cannot be held there, so it
  // differs from the offset and the table counts as not found.
  const int64_t landed = file.Seek(SectionTableOffset, SeekFrom::Begin);
  Position = static_cast<int32_t>(landed);
  if (landed == -1 || Position != static_cast<int64_t>(SectionTableOffset) || SectionCount < 1) {
    return kBglBadSectionTable;
  }
  // Tested last, so a large file with a bad marker or table still reports that.
  if (TooLarge(file)) return kBglTooLarge;
  return kBglOk;
}

// The length is 64-bit, so no file is too large to be refused here. A file whose length could
// not be taken is too large when it filled what was read of it.
bool TNewBGL::TooLarge(const BglImage& file) const {
  if (FileSize == 0) return file.Length() >= kBglEarlierSizeLimit;
  return FileSize > SizeLimitOf(Reading);
}

int32_t TNewBGL::ReadSectionTable(BglImage& file) {
  // No table the file can hold has more entries than its length allows; a long table grows as it
  // is read.
  constexpr int64_t kReserved = 4096;
  TableEntries.reserve(static_cast<size_t>(
      std::min({int64_t{SectionCount}, file.Length() / kBglSectionEntrySize + 1, kReserved})));
  int64_t delivered = 0;
  for (int32_t i = 0; i < SectionCount; ++i) {
    const int64_t before = delivered;
    // A large file can hold millions of entries. Those that a file of the allowance's counted
    // bytes could hold are paid for by them; past those, each draws on the allowance, and once it
    // is spent the table counts as cut short.
    if (i >= kFreeSectionEntries && !file.Spend(allowance::kSection)) break;
    auto section = std::make_unique<TNewBGLSection>(file, delivered);
    TBGLTableEntry& entry = TableEntries.emplace_back(
        TBGLTableEntry{section->TypeCode, section->GroupCount, section->GroupTableOffset,
                       section->GroupTableSize, nullptr});
    // Only the first section of kind 0 stands; every unmapped type code is kind 0 as well, unless
    // it stands apart.
    const bool apart = Reading.UnknownSectionsApart && !IsMappedSectionType(section->TypeCode);
    if (!apart &&
        (section->Kind != TBGLSectionKind::Airport || !LoadedKinds.Contains(section->Kind))) {
      LoadedKinds.Add(section->Kind);
      entry.Kept = section.get();
      Sections.push_back(std::move(section));
    }
    // An entry that is not delivered whole means the table is cut short, which no later entry
    // can mend; stopping here keeps a huge count from running on.
    if (delivered - before != kBglSectionEntrySize) break;
  }
  if (delivered != kBglSectionEntrySize * static_cast<int64_t>(SectionCount)) {
    return kBglShortSectionTable;
  }
  Position = static_cast<int32_t>(Position + delivered);
  return kBglOk;
}

int32_t TNewBGL::LoadSections(BglImage& file, platform::Notifier& notifier) {
  const bool everySection = RequestedKinds == TBGLSectionKinds{TBGLSectionKind::AnySection};
  int32_t result = kBglOk;
  for (const auto& section : Sections) {
    result = kBglOk;
    if (everySection || RequestedKinds.Contains(section->Kind)) {
      result = section->LoadGroups(file, notifier);
    }
    if (result != kBglOk) break;
  }
  if (result == kBglOk) {
    LinkAirportNames();
    ChargeLinkedNames(file);
    if (Reading.PlacedGuids) ListPlacements(file);
  }
  return result;
}

void TNewBGL::ListPlacements(BglImage& file) {
  // The list takes its memory from the file's arena, which exists only once the load has begun.
  std::destroy_at(&PlacedGuids);
  std::construct_at(&PlacedGuids, file.Memory());
  ListPlacedGuids(file, Sections, PlacedGuids);
}

// An airport shows the five names of its link when it is rendered. Many groups can share one
// airport record's bytes and a name can be as long as the file, so the text that linked airports
// would show is drawn from the load's allowance, airport by airport, in file order; an airport
// whose names the allowance no longer covers keeps no link list and shows no names, like an
// airport of a file without a name list. The first link of each identifier is the one an airport
// shows.
void TNewBGL::ChargeLinkedNames(BglImage& file) {
  const TNewBGLSection* airports = FindSection(TBGLSectionKind::Airport);
  if (airports == nullptr || NameLinks.empty()) return;
  for (const auto& group : airports->Groups) {
    for (const auto& record : group->Items) {
      auto* airport = dynamic_cast<TAirportBGLItem*>(record.get());
      if (airport == nullptr || airport->NameLinks == nullptr) continue;
      const TAirportNameLink* link = NameLinks.First(airport->Ident());
      if (link != nullptr && !file.Spend(NameText(*link))) airport->NameLinks = nullptr;
    }
  }
}

TNewBGLSection* TNewBGL::FindSection(TBGLSectionKind kind) const {
  for (const auto& section : Sections) {
    if (section->Kind == kind) return section.get();
  }
  return nullptr;
}

void TNewBGL::DrawAirportForms(AirportForms forms) {
  for (const auto& section : Sections) {
    if (section->Kind != TBGLSectionKind::Airport && section->Kind != TBGLSectionKind::AddApt) {
      continue;
    }
    for (const auto& group : section->Groups) {
      for (const auto& record : group->Items) {
        if (auto* airport = dynamic_cast<TAirportBGLItem*>(record.get())) airport->Forms = forms;
      }
    }
  }
}

namespace {
void SetPlainText(TNewBGLItem& record) {
  record.PlainText = true;
  for (const auto& child : record.Children) SetPlainText(*child);
}
}  // namespace

void TNewBGL::UsePlainText() {
  for (const auto& section : Sections) {
    for (const auto& group : section->Groups) {
      for (const auto& record : group->Items) SetPlainText(*record);
    }
  }
}

void TNewBGL::LinkAirportNames() {
  NameLinks.clear();
  NameStrings.clear();

  const TNewBGLSection* airports = FindSection(TBGLSectionKind::Airport);
  const TNewBGLSection* namelists = FindSection(TBGLSectionKind::Namelist);
  if (airports == nullptr || namelists == nullptr || airports->Groups.empty() ||
      namelists->Groups.empty()) {
    return;
  }

  const auto& firstGroup = namelists->Groups.front()->Items;
  const auto* names = firstGroup.empty()
                          ? nullptr
                          : dynamic_cast<const TNamelistBGLItem*>(firstGroup.front().get());
  if (names != nullptr && names->ID == kNameListRecordID) {
    for (const std::string& name : names->Names) {
      NameStrings.push_back(std::make_unique<std::string>(name));
    }
    // Where each table starts among the cells: regions, countries, states, cities, airports.
    const int64_t countries = names->NameCount(NameTable::Regions);
    const int64_t states = countries + names->NameCount(NameTable::Countries);
    const int64_t cities = states + names->NameCount(NameTable::States);
    const int64_t airportNames = cities + names->NameCount(NameTable::Cities);
    for (const auto& child : names->Children) {
      const auto* indexEntry = dynamic_cast<const TNamelistBGLItem*>(child.get());
      if (indexEntry == nullptr) continue;
      const NameIndexEntry entry = indexEntry->IndexEntry();
      // A position outside the cells, which the tables' own counts do not prevent, holds no
      // reference.
      TAirportNameLink link;
      link.Ident = entry.Ident;
      link.Region = CellAt(NameStrings, entry.Region);
      link.Country = CellAt(NameStrings, countries + entry.Country);
      link.State = CellAt(NameStrings, states + entry.State);
      link.City = CellAt(NameStrings, cities + entry.City);
      link.AirportName = CellAt(NameStrings, airportNames + entry.Airport);
      NameLinks.push_back(link);
    }
  }

  for (const auto& group : airports->Groups) {
    for (const auto& record : group->Items) {
      if (!IsAirportRecordID(record->ID)) continue;
      if (auto* airport = dynamic_cast<TAirportBGLItem*>(record.get()))
        airport->NameLinks = &NameLinks;
    }
  }
}

}  // namespace tarnwick
