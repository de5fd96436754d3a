// Fuzz target: the bytes as a BGL file, every section kind loaded, every loaded record rendered,
// both ways bgldump renders: with the earlier reading and text (--fs9), and with its default
// reading (unmapped section types passed over, Prepar3D models read) and text (newer airport
// forms, plain text). Rendering runs whatever the result, since a failed load keeps the records
// read before it. Both loads also list the placed GUIDs, which must agree with the Scenery records
// the load made.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/opaque.h"
#include "bgl/placement.h"
#include "fuzz/fuzz_support.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "tests/support/recording_notifier.h"

namespace {

using namespace tarnwick;

// What a load keeps of its section table: each kept entry's section in Sections, in table order,
// and with the default reading no section of an unmapped type among them.
void CheckTable(const TNewBGL& bgl) {
  size_t kept = 0;
  for (const TBGLTableEntry& entry : bgl.TableEntries) {
    if (entry.Kept == nullptr) continue;
    if (kept >= bgl.Sections.size() || bgl.Sections[kept].get() != entry.Kept) std::abort();
    if (bgl.Reading.UnknownSectionsApart && !IsMappedSectionType(entry.Kept->TypeCode)) {
      std::abort();
    }
    ++kept;
  }
  if (kept != bgl.Sections.size()) std::abort();
}

// A load that succeeds lists the object GUIDs of its Scenery records that are placements, in
// order: in each group up to the first record of a size below 4 or cut short by the end of the
// file, where the list's walk ends the group. The allowance may end the list sooner. A load that
// fails lists none.
void CheckPlacedGuids(const TNewBGL& bgl, int32_t result) {
  if (result != kBglOk) {
    if (!bgl.PlacedGuids.empty()) std::abort();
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
    std::abort();
  }
}

void LoadAndRender(const uint8_t* data, size_t size, bool earlier) {
  fixture::RecordingNotifier notifier;
  int32_t result = 1;
  BglReading reading =
      earlier ? kEarlierReading : BglReading{.Prepar3dModels = true, .UnknownSectionsApart = true};
  reading.PlacedGuids = true;
  TNewBGL bgl("fuzz.bgl", std::vector<uint8_t>(data, data + size), result,
              TBGLSectionKinds{TBGLSectionKind::AnySection}, notifier, fuzz::kAllowanceFloor,
              reading);
  // One result code of the known set, and only the one notice text.
  if (!IsLoadResult(result)) std::abort();
  for (const std::string& notice : notifier.Notices) {
    if (notice != "Boundary/Geopol") std::abort();
  }
  CheckTable(bgl);
  CheckPlacedGuids(bgl, result);
  bgl.DrawAirportForms(earlier ? AirportForms::Fs9 : AirportForms::Newer);
  if (!earlier) bgl.UsePlainText();

  std::string text;
  platform::TextFile out(std::make_unique<platform::MemorySink>(text), "fuzz output");
  RenderRecords(bgl, out);
  out.Close();
  // As text for a person, no name brings a zero byte into the output.
  if (!earlier && std::find(text.begin(), text.end(), '\0') != text.end()) std::abort();
  if (result != kBglOk) LoadFailureText(bgl, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadAndRender(data, size, true);
  LoadAndRender(data, size, false);
  return 0;
}
