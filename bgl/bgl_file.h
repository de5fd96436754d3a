#pragma once
// The root of the reader: one BGL file, loaded whole by the constructor.
//
// A file shorter than LoadOptions::WholeFileLimit (720,896 bytes) is read in one read into the
// caller's ImageBuffer and every field is served from there. A longer one is read in pieces
// (FilePages): the header, the section table, the group tables, the model index and, in each
// model, the chunk headers and the chunks that hold names and texture names, each by a positioned
// read of the pages that hold it, a few pages kept; the geometry is passed over. Memory per file
// is thus bounded whatever its length, and a load of either kind gives the same result and
// records.

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "bgl/airport.h"
#include "bgl/format.h"
#include "bgl/image.h"
#include "bgl/kinds.h"
#include "bgl/placement.h"
#include "bgl/reading.h"
#include "bgl/result.h"
#include "bgl/section.h"

namespace tarnwick {

namespace platform {
class Notifier;
}

// Files shorter than this are read whole, in one read; longer ones in pieces.
inline constexpr int64_t kBglWholeFileLimit = 0xB0000;

// How a load is done, beside what it reads.
struct LoadOptions {
  BglReading Reading{};
  // Where the reader's notices go; the host's (platform::HostNotifier) when null.
  platform::Notifier* Notifier = nullptr;
  // Where the file's bytes are read to: a caller that loads file after file keeps one, so that
  // every file is read into the same bytes. The records hold nothing of it. A buffer of the
  // load's own when null.
  ImageBuffer* Buffer = nullptr;
  // The budget the load draws its units from beyond its own allowance; none when null.
  LoadBudget* Budget = nullptr;
  // The fixed part of the load's allowance (allowance.h): tests and fuzz targets that drive loads
  // into it may give a smaller one than a file's.
  int64_t AllowanceFloor = allowance::kFloor;
  // Files of this many bytes or more are read in pieces.
  int64_t WholeFileLimit = kBglWholeFileLimit;
};

class TNewBGL {
  // The file's arena, released in one step with the file: every record object, its fixed part
  // (Data), and a model's texture list and the copy of its names. The rest is on the heap: the
  // sections and groups, each record's list of children, a name list's names, NameStrings and
  // NameLinks. Declared first, so that it outlives everything made from it.
  std::optional<std::pmr::monotonic_buffer_resource> memory_;

 public:
  // Opens fileName (read-only, no sharing on Windows), loads the requested kinds and closes the
  // file again; result receives the load's one result code.
  TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds);
  TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds,
          platform::Notifier& notifier, const BglReading& reading = {});
  // The same, the file read into buffer, which a caller that loads file after file keeps. The
  // records hold nothing of it: buffer may take the next file once this one is loaded.
  TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds, ImageBuffer& buffer,
          const BglReading& reading = {});
  // Loads from bytes already in memory, through the same steps as a file of that content.
  // allowanceFloor is the fixed part of the load's allowance (allowance.h): tests and fuzz targets
  // that drive loads into it may give a smaller one than a file's.
  TNewBGL(const std::string& fileName, std::vector<uint8_t> image, int32_t& result,
          TBGLSectionKinds kinds, platform::Notifier& notifier,
          int64_t allowanceFloor = allowance::kFloor, const BglReading& reading = {});
  // The same loads, with every choice in options.
  TNewBGL(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds,
          const LoadOptions& options);
  TNewBGL(const std::string& fileName, std::vector<uint8_t> image, int32_t& result,
          TBGLSectionKinds kinds, const LoadOptions& options);
  TNewBGL(const TNewBGL&) = delete;
  TNewBGL& operator=(const TNewBGL&) = delete;

  std::string FileName;
  std::vector<std::unique_ptr<TNewBGLSection>> Sections;
  uint16_t HeaderWord = 0;
  uint32_t SectionTableOffset = 0;  // as the header gives it
  std::array<uint8_t, 12> HeaderBytes{};
  int32_t SectionCount = 0;
  uint32_t HeaderValue1 = 0;
  uint32_t HeaderValue2 = 0;
  TBGLSectionKinds LoadedKinds;
  TBGLSectionKinds RequestedKinds;
  std::vector<std::unique_ptr<std::string>> NameStrings;
  NameLinkList NameLinks;
  int64_t FileSize = 0;  // length + 1; 0 when the length cannot be taken
  int32_t Position = 0;
  BglReading Reading{};
  // What a caller can tell of a file that did not load: the header's marker as read (0 when
  // nothing was), and the host's reason when the file could not be opened.
  uint16_t Marker = 0;
  std::string OpenError;
  // Every entry of the section table that was read, in table order, kept or not.
  std::vector<TBGLTableEntry> TableEntries;
  // The library objects the file places, in file order: each placement's object GUID, one entry
  // per placement, in the file's arena. Filled only when the reading asks for it
  // (BglReading::PlacedGuids) and the load returns kBglOk.
  std::pmr::vector<GuidBytes> PlacedGuids;
  // The units the load drew from its budget (LoadOptions::Budget), for its caller to give back
  // once it lets the file go.
  int64_t BudgetDrawn = 0;
  // The units the load spent of its allowance.
  int64_t AllowanceSpent = 0;
  // The reads made of the file and their bytes: one for a file read whole, none for bytes given
  // in memory.
  int64_t FileReads = 0;
  int64_t FileBytesRead = 0;

  // The first section of that kind, or null.
  TNewBGLSection* FindSection(TBGLSectionKind kind) const;
  void LinkAirportNames();
  // Chooses which airport records render an airport block (AirportForms), for the top-level
  // records of every Airport and AddApt section; a load leaves the FS9 form alone.
  void DrawAirportForms(AirportForms forms);
  // Has every record render as text for a person (TNewBGLItem::PlainText).
  void UsePlainText();

 private:
  void Open(const std::string& fileName, int32_t& result, TBGLSectionKinds kinds,
            const LoadOptions& options);
  int32_t Load(BglImage& file, const LoadOptions& options);
  int32_t ReadHeader(BglImage& file);
  int32_t ReadSectionTable(BglImage& file);
  int32_t LoadSections(BglImage& file, platform::Notifier& notifier);
  bool TooLarge(const BglImage& file) const;
  void ChargeLinkedNames(BglImage& file);
  void ListPlacements(BglImage& file);
};

}  // namespace tarnwick
