// Fuzz target: a BGL file written to a RAM folder and loaded through the reader's real open path,
// as bgldump loads it, then written as one of bgldump's views; with it the coordinate texts and
// the renderer of records of an unknown kind. The input (fuzz/render_input.h) is a prefix of
// choices, then the file's bytes: the view (records, sections, models, LOD files), the reading
// (the earlier one of --fs9 or the default), the kinds loaded, the file's length (as it is, or
// refused as too large: 720,896 bytes for the earlier reading, 4 GiB for both), whether the file
// is read both whole and in pages (so that a file of any length takes the reading in pages), the
// decimal separator, a coordinate and its mode, and a group header of
// records of an unknown kind. Rendering runs whatever the result, since a failed load keeps the
// records read before it.
//
// Checks beyond the sanitizers (abort): the result is one of the reader's codes (never -6, which
// stays inside record creation), and a file made too long is refused (unless its marker or its
// section table fail first); the only notice is "Boundary/Geopol"; every kept section-table entry
// is its section in Sections, in order, and with the default reading none of an unmapped type;
// plain text of records holds no zero byte; the placed GUIDs are the object GUIDs of the Scenery
// records made that are placements, in order (each group's up to its first record below 4 bytes or
// cut by the file's end; the allowance may end the list sooner), and none after a failed load; a
// file read whole and in pages gives the same result and text; a coordinate's degrees, minutes and
// seconds are in their ranges and add up to its degrees; each unknown record renders as one.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bgl/airport.h"
#include "bgl/bgl_file.h"
#include "bgl/group.h"
#include "bgl/opaque.h"
#include "bgl/placement.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/render_input.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "render/file_views.h"
#include "render/format.h"
#include "tests/support/recording_notifier.h"

namespace {

using namespace tarnwick;
namespace fs = std::filesystem;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "bgl_render: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The file of this process: below /dev/shm where there is one, so that no input touches a disk; it
// goes when the process ends.
class ProcessFile {
 public:
  ProcessFile() : path_(fuzz::RamPath("tarnwick-render-", ".bgl")) {}
  ~ProcessFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  ProcessFile(const ProcessFile&) = delete;
  ProcessFile& operator=(const ProcessFile&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& FilePath() {
  static const ProcessFile file;
  return file.Path();
}

bool WriteFile(const fuzz::RenderInput& input) {
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(input.File.data(), static_cast<std::streamsize>(input.File.size()));
    if (!out) return false;
  }
  uintmax_t length = input.File.size();
  // Only the earlier reading, which refuses it, reads a file made 720,896 bytes long: the default
  // would walk its zeros with an allowance of 23 million units, while a file of any length reaches
  // the reading in pages through the whole-file limit.
  if (input.Length == fuzz::RenderLength::EarlierLimit && input.Earlier) {
    length = std::max<uintmax_t>(length, kBglEarlierSizeLimit);
  } else if (input.Length == fuzz::RenderLength::FourGiB) {
    length = std::max<uintmax_t>(length, uintmax_t{4} << 30);
  }
  std::error_code error;
  if (length != input.File.size()) fs::resize_file(FilePath(), length, error);
  return !error;
}

// What a load keeps of its section table: each kept entry's section in Sections, in table order,
// and with the default reading no section of an unmapped type among them.
void CheckTable(const TNewBGL& bgl) {
  size_t kept = 0;
  for (const TBGLTableEntry& entry : bgl.TableEntries) {
    if (entry.Kept == nullptr) continue;
    if (kept >= bgl.Sections.size() || bgl.Sections[kept].get() != entry.Kept) {
      Finding("a kept table entry is not its section");
    }
    if (bgl.Reading.UnknownSectionsApart && !IsMappedSectionType(entry.Kept->TypeCode)) {
      Finding("a section of an unmapped type was kept");
    }
    ++kept;
  }
  if (kept != bgl.Sections.size()) Finding("a section without its table entry");
}

// A load that succeeds lists the object GUIDs of its Scenery records that are placements, in
// order: in each group up to the first record of a size below 4 or cut short by the end of the
// file, where the list's walk ends the group. The allowance may end the list sooner. A load that
// fails lists none. The list is made whether the Scenery records are loaded or not; only a load
// of them shows what it must hold.
void CheckPlacedGuids(const TNewBGL& bgl, int32_t result) {
  if (result != kBglOk) {
    if (!bgl.PlacedGuids.empty()) Finding("a failed load listed placed GUIDs");
    return;
  }
  if (bgl.RequestedKinds != TBGLSectionKinds{TBGLSectionKind::AnySection} &&
      !bgl.RequestedKinds.Contains(TBGLSectionKind::Scenery)) {
    return;
  }
  std::vector<GuidBytes> placed;
  for (const auto& section : bgl.Sections) {
    if (section->Kind != TBGLSectionKind::Scenery) continue;
    for (const auto& group : section->Groups) {
      for (const auto& item : group->Items) {
        const auto& record = dynamic_cast<const TSceneryBGLItem&>(*item);
        if (record.Size < 4 || record.Delivered != record.DataSize) break;
        if (const auto placement = DecodePlacement(record.ID, record.Size, record.Data)) {
          placed.push_back(placement->ObjectGuid);
        }
      }
    }
  }
  if (bgl.PlacedGuids.size() > placed.size() ||
      !std::equal(bgl.PlacedGuids.begin(), bgl.PlacedGuids.end(), placed.begin())) {
    Finding("the placed GUIDs are not the placements' objects");
  }
}

// A coordinate's text in a mode other than 0: whole degrees, the degree sign, at least two digits
// of minutes, "'", at least two digits of seconds, the separator, two decimals and '"', then the
// mode's sign or letter; the parts in their ranges, adding up to the degrees' magnitude.
void CheckDegreesText(float degrees, bool isLatitude, int mode, const std::string& text) {
  const bool negative = !(degrees >= 0.0f);
  std::string_view rest = text;
  if (mode == 1) {
    const char letter = isLatitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
    if (rest.empty() || rest.back() != letter) Finding("a coordinate without its letter: " + text);
    rest.remove_suffix(1);
  } else if (mode == 2 && negative) {
    if (!rest.starts_with('-')) Finding("a negative coordinate without its sign: " + text);
    rest.remove_prefix(1);
  }
  const float magnitude = std::fabs(degrees);
  if (std::isnan(magnitude) || std::isinf(magnitude)) {
    if (rest != (std::isnan(magnitude) ? "NAN" : "INF")) Finding("a coordinate text: " + text);
    return;
  }
  // Digits up to a stop byte, as a number; the position moves past the stop.
  const auto number = [&rest, &text](char stop, size_t leastDigits) {
    const size_t at = rest.find(stop);
    if (at == std::string_view::npos || at < leastDigits) Finding("a coordinate text: " + text);
    double value = 0;
    for (const char c : rest.substr(0, at)) {
      if (c < '0' || c > '9') Finding("a coordinate text: " + text);
      value = value * 10 + (c - '0');
    }
    rest.remove_prefix(at + 1);
    return value;
  };
  const double whole = number('\xB0', 1);
  const double minutes = number('\'', 2);
  const double seconds = number(DecimalSeparator(), 2);
  const double hundredths = number('"', 2);
  if (!rest.empty() || whole != std::trunc(magnitude) || minutes > 59 ||
      seconds + hundredths / 100 > 60) {
    Finding("a coordinate text out of its ranges: " + text);
  }
  const double sum = whole + minutes / 60 + (seconds + hundredths / 100) / 3600;
  if (std::fabs(sum - magnitude) > 1e-5)
    Finding("a coordinate text that is not its degrees: " + text);
}

void CheckCoordinate(uint32_t packed, int mode) {
  for (const bool isLatitude : {true, false}) {
    const std::string text = PackedCoordToText(packed, isLatitude, mode);
    if (mode != 0) CheckDegreesText(PackedToDegrees(packed, isLatitude), isLatitude, mode, text);
  }
}

// The coordinates of every airport the load made, in the input's mode.
void CheckAirportCoordinates(const TNewBGL& bgl, int mode) {
  for (const auto& section : bgl.Sections) {
    for (const auto& group : section->Groups) {
      for (const auto& item : group->Items) {
        if (const auto* airport = dynamic_cast<const TAirportBGLItem*>(item.get())) {
          if (airport->Data.size() >= 14) {
            CheckCoordinate(airport->Latitude(), mode);
            CheckCoordinate(airport->Longitude(), mode);
          }
        }
      }
    }
  }
}

// What one load shows: its result and the text of the input's view, as bgldump writes them.
std::string LoadAndWrite(const fuzz::RenderInput& input, int64_t wholeFileLimit) {
  fixture::RecordingNotifier notifier;
  const bool earlier = input.Earlier;
  BglReading reading =
      earlier ? kEarlierReading : BglReading{.Prepar3dModels = true, .UnknownSectionsApart = true};
  reading.PlacedGuids = true;
  const bool models =
      input.View == fuzz::RenderView::Models || input.View == fuzz::RenderView::Lods;
  const TBGLSectionKinds kinds = models             ? TBGLSectionKinds{TBGLSectionKind::Model}
                                 : input.Kinds == 0 ? TBGLSectionKinds{TBGLSectionKind::AnySection}
                                                    : TBGLSectionKinds(input.Kinds);
  int32_t result = 1;
  TNewBGL bgl(FilePath().string(), result, kinds,
              LoadOptions{.Reading = reading,
                          .Notifier = &notifier,
                          .AllowanceFloor = fuzz::kAllowanceFloor,
                          .WholeFileLimit = wholeFileLimit});
  if (!IsLoadResult(result)) Finding("a result of no known code: " + std::to_string(result));
  const bool tooLong = input.Length == fuzz::RenderLength::FourGiB ||
                       (input.Length == fuzz::RenderLength::EarlierLimit && earlier);
  if (tooLong && result != kBglTooLarge && result != kBglBadMarker &&
      result != kBglBadSectionTable) {
    Finding("a file too large was read: result " + std::to_string(result));
  }
  for (const std::string& notice : notifier.Notices) {
    if (notice != "Boundary/Geopol") Finding("a notice: " + notice);
  }
  CheckTable(bgl);
  CheckPlacedGuids(bgl, result);
  CheckAirportCoordinates(bgl, input.CoordMode);
  bgl.DrawAirportForms(earlier ? AirportForms::Fs9 : AirportForms::Newer);
  if (!earlier) bgl.UsePlainText();

  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "fuzz output");
  switch (input.View) {
    case fuzz::RenderView::Records:
      RenderRecords(bgl, out);
      if (!earlier && result == kBglOk && !out.Written()) text += WhyNothingIsDrawn(bgl);
      break;
    case fuzz::RenderView::Sections:
      WriteSections(bgl, result, earlier, out);
      break;
    case fuzz::RenderView::Models:
    case fuzz::RenderView::Lods:
      if (result == kBglOk) {
        WriteModels(bgl, "fuzz.bgl", earlier ? NameForm::AsEarlier : NameForm::Field,
                    input.View == fuzz::RenderView::Lods, out);
      }
      break;
  }
  out.Close();
  // As text for a person, no name brings a zero byte into the records; the model views keep it,
  // as tarnwick.csv does.
  if (const size_t zero = text.find('\0'); !earlier && !models && zero != std::string::npos) {
    const size_t line = text.rfind('\n', zero);
    const size_t start = line == std::string::npos ? 0 : line + 1;
    Finding("a zero byte in plain text, in the line \"" +
            platform::PrintableName(text.substr(start, text.find('\n', zero) - start)) + "\"");
  }
  text += "\nresult " + std::to_string(result) + ": " +
          (earlier ? std::string(BglResultText(result)) : LoadFailureText(bgl, result));
  return text;
}

// The input's group header over the file's bytes, as a group of a kind no section has: every
// record of it is made as a record of an unknown kind, and renders as one.
void RenderUnknownRecords(const fuzz::RenderInput& input) {
  fixture::RecordingNotifier notifier;
  BglImage header(std::span<const uint8_t>(input.Group), fuzz::kAllowanceFloor);
  BglImage file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(input.File.data()),
                                         input.File.size()),
                fuzz::kAllowanceFloor);
  int64_t delivered = 0;
  TBGLGroup group(TBGLSectionKind::AnySection, header, delivered, notifier);
  group.LoadRecords(file);
  for (const auto& item : group.Items) {
    std::string text;
    platform::TextFile out(std::make_unique<platform::MemorySink>(text), "fuzz output");
    item->Render(out, 1);
    out.Close();
    if (dynamic_cast<const TUnknownBGLItem*>(item.get()) == nullptr ||
        !text.starts_with("\t<ItemID=") || !text.ends_with("\t/>\r\n")) {
      Finding("a record of an unknown kind renders as another");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::RenderInput input =
      fuzz::RenderInput::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  SetDecimalSeparator(input.Comma ? ',' : '.');
  CheckCoordinate(input.Coord, input.CoordMode);
  RenderUnknownRecords(input);
  if (!WriteFile(input)) return 0;
  const std::string whole = LoadAndWrite(input, kBglWholeFileLimit);
  if (input.BothReadings && LoadAndWrite(input, 0) != whole) {
    Finding("the file read in pages shows another text than read whole");
  }
  return 0;
}
