#pragma once
// Whole files as text: every loaded record, and the text forms of a library file's models.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/textfile.h"

namespace tarnwick {

class TNewBGL;
class TBGLGroup;
class TModelBGLItem;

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

// A model's GUID: the first 16 bytes of its fixed part, zero where a short fixed part lacks them.
std::array<uint8_t, 16> ModelGuidBytes(const TModelBGLItem& model);
// The registry text form of that GUID.
std::string ModelGuidText(const TModelBGLItem& model);
// The format a model line shows: "P3D" for a Prepar3D model, else "FS" and the model version.
std::string ModelFormatText(const TModelBGLItem& model);
// How a name stands in a line: as a field, quoted when it needs to be, or as the earlier text
// wrote it (control bytes replaced, nothing quoted).
enum class NameForm : uint8_t { Field, AsEarlier };
// A model's line: the GUID text, ",", the format, "," and the name.
void WriteModelLine(platform::TextFile& out, std::string_view guid, const TModelBGLItem& model,
                    NameForm form = NameForm::Field);
// A name in that form.
void WriteNameAs(platform::TextFile& out, std::string_view name, NameForm form);

}  // namespace tarnwick
