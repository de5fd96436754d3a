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
// A model's line: the GUID text, ",FS" and the model version, "," and the name (as a field,
// quoted when it needs to be).
void WriteModelLine(platform::TextFile& out, std::string_view guid, const TModelBGLItem& model);

}  // namespace tarnwick
