#include "render/file_views.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "bgl/format.h"
#include "bgl/kinds.h"
#include "bgl/model.h"
#include "bgl/section.h"
#include "render/format.h"

namespace tarnwick {

namespace {

std::string Hex(uint64_t value, int digits) {
  return "0x" + HexText(value, digits);
}

std::string HeaderLine(const TNewBGL& bgl) {
  return "header: word " + Hex(bgl.HeaderWord, 4) + ", section table at " +
         Hex(bgl.SectionTableOffset, 8) + ", sections " + std::to_string(bgl.SectionCount) +
         ", values " + Hex(bgl.HeaderValue1, 8) + " " + Hex(bgl.HeaderValue2, 8) + ", size " +
         std::to_string(bgl.FileSize > 0 ? bgl.FileSize - 1 : 0);
}

std::string EntryFigures(uint32_t typeCode, int32_t groupCount, uint32_t tableOffset,
                         int32_t tableSize) {
  return "type " + Hex(typeCode, 2) + ", groups " + std::to_string(groupCount) +
         ", group table at " + Hex(tableOffset, 8) + ", size " + std::to_string(tableSize);
}

// A section's groups, under the heading that names it.
void WriteGroups(const std::string& heading, const TNewBGLSection& section,
                 platform::TextFile& out) {
  out.WriteLine(heading + (section.Groups.empty() ? " none loaded" : ""));
  for (size_t g = 0; g < section.Groups.size(); ++g) {
    const TBGLGroup& group = *section.Groups[g];
    out.WriteLine("\tgroup " + std::to_string(g) + ": records " +
                  std::to_string(group.RecordCount) + " (" + std::to_string(group.Items.size()) +
                  " loaded), data at " + Hex(group.DataOffset, 8) + ", size " +
                  std::to_string(group.DataSize));
  }
}

// The earlier text: the header's figures, the sections the reader kept (one line each), then
// each section's groups; a section whose kind was not loaded shows none.
void WriteKeptSections(const TNewBGL& bgl, platform::TextFile& out) {
  out.WriteLine(HeaderLine(bgl));
  for (size_t i = 0; i < bgl.Sections.size(); ++i) {
    const TNewBGLSection& section = *bgl.Sections[i];
    out.WriteLine("section " + std::to_string(i) + ": " + std::string(KindName(section.Kind)) +
                  ", " +
                  EntryFigures(section.TypeCode, section.GroupCount, section.GroupTableOffset,
                               section.GroupTableSize));
  }
  for (size_t i = 0; i < bgl.Sections.size(); ++i) {
    const TNewBGLSection& section = *bgl.Sections[i];
    WriteGroups("groups of section " + std::to_string(i) + " (" +
                    std::string(KindName(section.Kind)) + "):",
                section, out);
  }
}

// What the reader did with a table entry: walked its groups, kept it without walking them (a kind
// not requested), or passed it over.
std::string EntryFate(const TBGLTableEntry& entry, const TNewBGL& bgl) {
  if (entry.Kept == nullptr) return "passed over";
  const bool walked = bgl.RequestedKinds == TBGLSectionKinds{TBGLSectionKind::AnySection} ||
                      bgl.RequestedKinds.Contains(entry.Kept->Kind);
  return walked ? "walked" : "kept, not walked";
}

// The kind of an entry's type code, or what the newest simulators' files keep in the types the
// reader does not map.
std::string EntryKind(const TBGLTableEntry& entry) {
  if (IsMappedSectionType(entry.TypeCode)) {
    return std::string(KindName(SectionKindOfType(entry.TypeCode)));
  }
  switch (entry.TypeCode) {
    case kBglTypeModelBounds:
      return "model bounds (not read)";
    case kBglTypeTerrainVectors:
      return "terrain vectors (not read)";
    default:
      return "unknown type";
  }
}

// The header's figures, every entry of the section table with what the reader did with it, then
// the groups of each entry that the reader kept.
void WriteTableEntries(const TNewBGL& bgl, platform::TextFile& out) {
  out.WriteLine(HeaderLine(bgl));
  for (size_t i = 0; i < bgl.TableEntries.size(); ++i) {
    const TBGLTableEntry& entry = bgl.TableEntries[i];
    out.WriteLine("section " + std::to_string(i) + ": " + EntryKind(entry) + ", " +
                  EntryFigures(entry.TypeCode, entry.GroupCount, entry.GroupTableOffset,
                               entry.GroupTableSize) +
                  ": " + EntryFate(entry, bgl));
  }
  for (size_t i = 0; i < bgl.TableEntries.size(); ++i) {
    const TBGLTableEntry& entry = bgl.TableEntries[i];
    if (entry.Kept == nullptr) continue;
    WriteGroups("groups of section " + std::to_string(i) + " (" + EntryKind(entry) + "):",
                *entry.Kept, out);
  }
}

// A kept section or a type code the reader does not map, for a person: its kind, and why it
// drew nothing where that is not its records.
std::string HeldSection(const TBGLTableEntry& entry, const TNewBGL& bgl) {
  if (entry.Kept == nullptr) return "type " + Hex(entry.TypeCode, 2) + " (not read)";
  const std::string kind(KindName(entry.Kept->Kind));
  if (EntryFate(entry, bgl) != "walked") return kind + " (not loaded)";
  if (entry.Kept->Kind == TBGLSectionKind::Model) return kind + " (\"bgldump --models\" lists it)";
  return kind;
}

// The sections of a file, each kind once, in table order. A second airport section, which the
// reader drops, adds nothing.
std::string HeldSections(const TNewBGL& bgl) {
  std::vector<std::string> shown;
  for (const TBGLTableEntry& entry : bgl.TableEntries) {
    if (entry.Kept == nullptr && IsMappedSectionType(entry.TypeCode)) continue;
    const std::string text = HeldSection(entry, bgl);
    if (std::find(shown.begin(), shown.end(), text) == shown.end()) shown.push_back(text);
  }
  std::string joined;
  for (const std::string& text : shown) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

bool OnlyModelData(const TNewBGL& bgl) {
  return std::all_of(bgl.TableEntries.begin(), bgl.TableEntries.end(),
                     [](const TBGLTableEntry& entry) { return entry.TypeCode == kBglTypeModel; });
}

}  // namespace

void WriteSections(const TNewBGL& bgl, int32_t result, bool earlier, platform::TextFile& out) {
  if (result == kBglBadMarker) return;
  if (earlier) {
    WriteKeptSections(bgl, out);
  } else {
    WriteTableEntries(bgl, out);
  }
}

bool WriteModels(const TNewBGL& bgl, const std::string& shownPath, NameForm form, bool lods,
                 platform::TextFile& out) {
  if (!bgl.LoadedKinds.Contains(TBGLSectionKind::Model)) return false;
  WriteFileLine(out, shownPath, form);
  return ForEachListedModel(bgl, [&](const TModelBGLItem& model) {
    WriteModelLine(out, ModelGuidText(model), model, form);
    const auto& names = lods ? model.LodFiles : model.Textures;
    if (names.empty()) return;
    out.WriteLine(lods ? "LOD files:" : kTexturesHeading);
    for (const std::string_view name : names) {
      WriteNameAs(out, name, form);
      out.WriteLine();
    }
  });
}

std::string WhyNothingIsDrawn(const TNewBGL& bgl) {
  if (OnlyModelData(bgl)) {
    return "nothing to draw but library objects; \"bgldump --models\" lists them";
  }
  return "nothing drawn; its sections: " + HeldSections(bgl);
}

}  // namespace tarnwick
