#include "render/file_render.h"

#include <algorithm>
#include <array>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "platform/guid.h"

namespace tarnwick {

void RenderRecords(const TNewBGL& bgl, platform::TextFile& out) {
  for (const auto& section : bgl.Sections) {
    for (const auto& group : section->Groups) {
      for (const auto& item : group->Items) item->Render(out, 0);
    }
  }
}

const TBGLGroup* ListedModelGroup(const TNewBGL& bgl) {
  const TNewBGLSection* section = bgl.FindSection(TBGLSectionKind::Model);
  if (section == nullptr || section->Groups.empty()) return nullptr;
  return section->Groups.front().get();
}

size_t ListedModelCount(const TBGLGroup& group) {
  if (group.RecordCount <= 0) return 0;
  return std::min(static_cast<size_t>(group.RecordCount), group.Items.size());
}

std::array<uint8_t, 16> ModelGuidBytes(const TModelBGLItem& model) {
  std::array<uint8_t, 16> bytes{};
  std::copy_n(model.Data.begin(), std::min(model.Data.size(), bytes.size()), bytes.begin());
  return bytes;
}

std::string ModelGuidText(const TModelBGLItem& model) {
  return platform::GuidToText(ModelGuidBytes(model).data());
}

void WriteModelLine(platform::TextFile& out, std::string_view guid, const TModelBGLItem& model) {
  out.Write(guid);
  out.Write(",FS");
  out.Write(std::to_string(model.ModelVersion));
  out.Write(",");
  out.WriteField(model.ModelName);
  out.WriteLine();
}

}  // namespace tarnwick
