#pragma once
// The views of a loaded file that bgldump writes instead of its records: the section table and
// the groups, and the models a library file lists.

#include <cstdint>
#include <string>

#include "bgl/bgl_file.h"
#include "platform/textfile.h"
#include "render/file_render.h"

namespace tarnwick {

// The header's figures, the section table and the groups (bgldump --sections). earlier: the
// earlier text, which shows the sections the reader kept; otherwise every entry of the table with
// what the reader did with it. A file that failed to load shows what was read before the failure;
// one that is not of this format (kBglBadMarker), nothing.
void WriteSections(const TNewBGL& bgl, int32_t result, bool earlier, platform::TextFile& out);

// The file's block as tarnwick.csv lists it, each texture line without its presence test (bgldump
// --models), or, for lods, each LOD file under "LOD files:" (--lods); names in form. False,
// writing nothing, for a file without a model-data section.
bool WriteModels(const TNewBGL& bgl, const std::string& shownPath, NameForm form, bool lods,
                 platform::TextFile& out);

// Why a file that loaded drew no line of its records, for a person: that it holds nothing but
// library objects, or the sections it holds, each kind once, in table order.
std::string WhyNothingIsDrawn(const TNewBGL& bgl);

}  // namespace tarnwick
