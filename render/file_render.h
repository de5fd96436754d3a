#pragma once
// Whole files as text: every loaded record, and the text forms of a library file's models.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "platform/textfile.h"

namespace tarnwick {

// Every record of every group of every section, in file order, each at depth 0; sections that
// were not requested have no groups.
void RenderRecords(const TNewBGL& bgl, platform::TextFile& out);

// Why a load that ended with result (not kBglOk) did not load, for a person: the reader's text
// for the code, with what the file told of itself where that helps (the host's reason when it
// could not be opened, the marker of a file of another format, the size of a file too large).
std::string LoadFailureText(const TNewBGL& bgl, int32_t result);
// Of a file that is not of this format: "marker 0x0001: an older format" and the like.
std::string MarkerText(uint16_t marker);

// The group whose models a library file lists: the first group of its first model-data section;
// null when the file has neither.
const TBGLGroup* ListedModelGroup(const TNewBGL& bgl);
// How many of the group's records are listed: none for a RecordCount of 0 or less, and never more
// than the group holds, whatever its RecordCount says.
size_t ListedModelCount(const TBGLGroup& group);

// Calls visit(model) for each model a library file lists, in file order (ListedModelGroup,
// ListedModelCount). False, visiting nothing, for a file without a model-data section; true for
// one whose section lists no model.
template <class Visit>
bool ForEachListedModel(const TNewBGL& bgl, Visit&& visit) {
  if (!bgl.LoadedKinds.Contains(TBGLSectionKind::Model)) return false;
  const TBGLGroup* group = ListedModelGroup(bgl);
  if (group == nullptr) return true;
  for (size_t i = 0; i < ListedModelCount(*group); ++i) {
    // A Model group's records are model records, made only by the reader's factory.
    if (const auto* model = dynamic_cast<const TModelBGLItem*>(group->Items[i].get())) {
      visit(*model);
    }
  }
  return true;
}

// A model's GUID: the first 16 bytes of its fixed part, zero where a short fixed part lacks them.
std::array<uint8_t, 16> ModelGuidBytes(const TModelBGLItem& model);
// The registry text form of that GUID.
std::string ModelGuidText(const TModelBGLItem& model);
// The format a model line shows: "P3D" for a Prepar3D model, "MSFS" for a glTF model, else "FS"
// and the model version.
std::string ModelFormatText(const TModelBGLItem& model);

// The first field of a file's line, and the heading before a model's texture lines.
inline constexpr std::string_view kFileHeading = "BGL file:";
inline constexpr std::string_view kTexturesHeading = "required textures:";

// How a name stands in a line: as a field, quoted when it needs to be, or as the earlier text
// wrote it (control bytes replaced, nothing quoted).
enum class NameForm : uint8_t { Field, AsEarlier };

// The line writers below write to a platform::TextFile or a platform::TextBuffer.

// A name as a field of a report line: quoted when it holds '"' or ',', and when it is one of the
// report's own headings, so that no name can stand for a heading.
template <class Out>
void WriteNameField(Out& out, std::string_view name) {
  if (name == kFileHeading || name == kTexturesHeading) {
    out.Write("\"");
    out.Write(name);
    out.Write("\"");
    return;
  }
  out.WriteField(name);
}

template <class Out>
void WriteNameAs(Out& out, std::string_view name, NameForm form) {
  if (form == NameForm::Field) {
    WriteNameField(out, name);
  } else {
    out.WriteName(name);
  }
}

// A model's line: the GUID text, ",", the format, "," and the name.
template <class Out>
void WriteModelLine(Out& out, std::string_view guid, const TModelBGLItem& model,
                    NameForm form = NameForm::Field) {
  out.Write(guid);
  out.Write(",");
  out.Write(ModelFormatText(model));
  out.Write(",");
  WriteNameAs(out, model.ModelName, form);
  out.WriteLine();
}

// The line that begins a file's block: "BGL file:," and the path as the reports show it.
template <class Out>
void WriteFileLine(Out& out, std::string_view shownPath, NameForm form = NameForm::Field) {
  out.Write(kFileHeading);
  out.Write(",");
  WriteNameAs(out, shownPath, form);
  out.WriteLine();
}

}  // namespace tarnwick
