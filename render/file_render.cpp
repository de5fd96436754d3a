/*
 * Words load failures, writes out a loaded file's records, and supplies the pieces of its model
 * listing. ForEachListedModel takes its group from ListedModelGroup and its loop bound from
 * ListedModelCount, so these two decide which models are listed. WriteModelLine then adds the text
 * from ModelFormatText to a GUID its caller has formed.
 */
#include "render/file_render.h"

#include <algorithm>
#include <array>

#include "bgl/bgl_file.h"
#include "bgl/format.h"
#include "bgl/model.h"
#include "platform/guid.h"
#include "render/format.h"

namespace tarnwick {

void RenderRecords(const TNewBGL& bgl, platform::TextFile& out) {
  for (const auto& section : bgl.Sections) {
    for (const auto& group : section->Groups) {
      for (const auto& item : group->Items) item->Render(out, 0);
    }
  }
}

std::string MarkerText(uint16_t marker) {
  const std::string text = "marker 0x" + HexText(marker, 4);
  if (marker == kBglOlderMarker) return text + ": an older format, which is not read";
  return text + ": not a BGL file of this format";
}

std::string LoadFailureText(const TNewBGL& bgl, int32_t result) {
  // FileSize holds the length plus one, so a FileSize of 0 gives -1 here, a length not known.
  const int64_t length = bgl.FileSize - 1;
  switch (result) {
    case kBglBadMarker:
      // Tested first, since a file that could not be opened ends with this same result and has no
      // marker to show.
      if (!bgl.OpenError.empty()) return "cannot be opened: " + bgl.OpenError;
      if (length >= 0 && length < 2) return "too short for a BGL file";
      return MarkerText(bgl.Marker);
    case kBglTooLarge: {
      const std::string limit =
          "files of " + GroupedCount(SizeLimitOf(bgl.Reading)) + " bytes or more are not read";
      if (length < 0) return "file too large: " + limit;
      return "file too large: " + GroupedCount(static_cast<uint64_t>(length)) + " bytes, and " +
             limit;
    }
    default:
      return BglResultText(result);
  }
}

const TBGLGroup* ListedModelGroup(const TNewBGL& bgl) {
  const TNewBGLSection* section = bgl.FindSection(TBGLSectionKind::Model);
  if (section == nullptr || section->Groups.empty()) return nullptr;
  return section->Groups.front().get();
}

size_t ListedModelCount(const TBGLGroup& group) {
  // Must precede the cast: a count of -1 would become a huge size_t, and the minimum would then
  // list every item.
  if (group.RecordCount <= 0) return 0;
  return std::min(static_cast<size_t>(group.RecordCount), group.Items.size());
}

std::array<uint8_t, 16> ModelGuidBytes(const TModelBGLItem& model) {
  std::array<uint8_t, 16> bytes{};
  // With 10 bytes of Data, the last six stay zero.
  std::copy_n(model.Data.begin(), std::min(model.Data.size(), bytes.size()), bytes.begin());
  return bytes;
}

std::string ModelGuidText(const TModelBGLItem& model) {
  // Sized beforehand because FormGuidText writes through a bare pointer.
  std::string text(platform::kGuidTextSize, '\0');
  platform::FormGuidText(ModelGuidBytes(model).data(), text.data());
  return text;
}

std::string ModelFormatText(const TModelBGLItem& model) {
  if (model.ModelVersion == kModelVersionP3d) return "P3D";
  if (model.ModelVersion == kModelVersionMsfs) return "MSFS";
  return "FS" + std::to_string(model.ModelVersion);
}

}  // namespace tarnwick
