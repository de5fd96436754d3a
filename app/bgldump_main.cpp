// bgldump: loads one BGL file with the requested section kinds and writes the text of every
// loaded record, in file order, to the standard output.

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_main.h"
#include "app/version.h"
#include "bgl/bgl_file.h"
#include "bgl/format.h"
#include "bgl/kinds.h"
#include "bgl/model.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/locale.h"
#include "platform/names.h"
#include "platform/notice.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "render/format.h"

namespace tarnwick {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage[] = {
    "usage: bgldump [--kinds LIST] [--fs9 | --sections | --models | --lods] FILE",
    "",
    "Loads the BGL file FILE and writes the text of every loaded record to the standard output.",
    "",
    "  --kinds LIST  the section kinds to load, comma-separated, in any letter case:",
    "                Airport, VOR, NDB, Markers, Boundary, Waypoint, Geopol, Scenery,",
    "                Namelist, Model, AddApt, Exclusion, AnySection (the default: every",
    "                section)",
    "  --fs9         the reading and text of earlier versions: airport blocks for the FS9",
    "                form (record ID 3) alone, names as stored, a line for every record,",
    "                unknown section types read as Airport sections, Prepar3D models unread",
    "  --sections    instead of the records: the header, every entry of the section table",
    "                (with what the reader does with it) and the groups",
    "  --models      instead of the records: each listed model with its GUID, format, name",
    "                and textures, as tarnwick.csv lists them (without the presence test)",
    "  --lods        instead of the records: each listed model as --models lists it, with the",
    "                LOD files its XML names (glTF models) in place of its textures",
    "  --help        this text",
    "  --version     the version",
    "",
    "Exit codes: 0 loaded and written; 1 the file did not load whole (what loaded is still",
    "written) or the output failed; 2 bad arguments.",
};

// What is written of the loaded file.
enum class Output { Records, Sections, Models, Lods };

struct Arguments {
  bool help = false;
  bool version = false;
  Output output = Output::Records;
  bool earlier = false;  // --fs9: the reading and text of earlier versions
  bool kindsGiven = false;
  TBGLSectionKinds kinds{TBGLSectionKind::AnySection};
  std::string file;
};

// The set named by a comma-separated list; an error text for an empty list or an unknown name.
std::optional<TBGLSectionKinds> ParseKinds(std::string_view list, std::string& error) {
  TBGLSectionKinds kinds;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view name = list.substr(start, comma - start);
    const std::optional<TBGLSectionKind> kind = KindOfName(name);
    if (!kind) {
      error = "unknown section kind \"" + std::string(name) + "\"";
      return std::nullopt;
    }
    kinds.Add(*kind);
    if (comma == std::string_view::npos) return kinds;
    start = comma + 1;
  }
}

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error) {
  Arguments parsed;
  bool haveFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      parsed.help = true;
      return parsed;
    }
    if (arg == "--version") {
      parsed.version = true;
      return parsed;
    }
    if (arg == "--kinds") {
      if (i + 1 >= args.size()) {
        error = "--kinds needs a list of section kinds";
        return std::nullopt;
      }
      std::optional<TBGLSectionKinds> kinds = ParseKinds(args[++i], error);
      if (!kinds) return std::nullopt;
      parsed.kinds = *kinds;
      parsed.kindsGiven = true;
    } else if (arg == "--fs9") {
      parsed.earlier = true;
    } else if (arg == "--sections" || arg == "--models" || arg == "--lods") {
      if (parsed.output != Output::Records) {
        error = arg == "--lods" || parsed.output == Output::Lods
                    ? "--lods cannot be combined with --sections or --models"
                    : "--sections and --models cannot be combined";
        return std::nullopt;
      }
      parsed.output = arg == "--sections" ? Output::Sections
                      : arg == "--models" ? Output::Models
                                          : Output::Lods;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    } else if (haveFile) {
      error = "only one FILE can be given";
      return std::nullopt;
    } else {
      parsed.file = arg;
      haveFile = true;
    }
  }
  if (!haveFile) {
    error = "no FILE given";
    return std::nullopt;
  }
  if (parsed.output == Output::Models || parsed.output == Output::Lods) {
    if (parsed.kindsGiven) {
      error = parsed.output == Output::Models
                  ? "--models loads the model data alone and takes no --kinds"
                  : "--lods loads the model data alone and takes no --kinds";
      return std::nullopt;
    }
    parsed.kinds = TBGLSectionKinds{TBGLSectionKind::Model};
  }
  return parsed;
}

// The reader's notices as lines on the standard error stream, each distinct text once: bgldump is
// a console program (no message box), and a damaged file can raise one notice per group.
class ConsoleNotifier : public platform::Notifier {
 public:
  explicit ConsoleNotifier(const std::string& file)
      : file_(platform::PrintableName(platform::ReportPath(file))) {}
  void Notify(std::string_view text) override {
    if (!shown_.emplace(text).second) return;
    platform::ErrorWriteLine("bgldump: " + file_ + ": " + std::string(text));
  }

 private:
  std::string file_;
  std::set<std::string, std::less<>> shown_;
};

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

// A file that failed to load shows what was read before the failure; one that is not of this
// format, nothing.
void WriteSections(const TNewBGL& bgl, int32_t result, bool earlier, platform::TextFile& out) {
  if (result == kBglBadMarker) return;
  if (earlier) {
    WriteKeptSections(bgl, out);
  } else {
    WriteTableEntries(bgl, out);
  }
}

// The file's block as tarnwick.csv lists it, each texture line without its presence test (or,
// for lods, each LOD file under "LOD files:"); as earlier versions wrote it, nothing quoted.
// False, writing nothing, for a file without a model-data section.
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

// A file that loaded but drew no line says so on the standard error stream, with what it holds.
void SayWhyNothingIsDrawn(const TNewBGL& bgl, const std::string& shownPath) {
  if (OnlyModelData(bgl)) {
    platform::ErrorWriteLine("bgldump: " + shownPath +
                             ": nothing to draw but library objects; \"bgldump --models\" lists "
                             "them");
    return;
  }
  platform::ErrorWriteLine("bgldump: " + shownPath +
                           ": nothing drawn; its sections: " + HeldSections(bgl));
}

int Run(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<Arguments> parsed = ParseArguments(args, error);
  if (!parsed) {
    platform::ErrorWriteLine("bgldump: " + error);
    platform::ErrorWriteLine(kUsage[0]);
    platform::ErrorWriteLine("Try \"bgldump --help\" for more.");
    return kExitUsage;
  }
  if (parsed->help) {
    for (const char* line : kUsage) platform::ConsoleWriteLine(line);
    return kExitOk;
  }
  if (parsed->version) {
    platform::ConsoleWriteLine("bgldump (Tarnwick) " TARNWICK_VERSION);
    return kExitOk;
  }

  SetDecimalSeparator(platform::ReadDecimalSeparator());
  int32_t result = 0;
  ConsoleNotifier notifier(parsed->file);
  const bool earlier = parsed->earlier;
  const BglReading reading =
      earlier ? kEarlierReading : BglReading{.Prepar3dModels = true, .UnknownSectionsApart = true};
  const std::string shown = platform::PrintableName(platform::ReportPath(parsed->file));
  std::unique_ptr<TNewBGL> loaded;
  try {
    loaded = std::make_unique<TNewBGL>(parsed->file, result, parsed->kinds, notifier, reading);
  } catch (const std::bad_alloc&) {
    platform::ErrorWriteLine("bgldump: " + shown + ": out of memory while loading");
    return kExitLoadFailed;
  }
  TNewBGL& bgl = *loaded;
  bgl.DrawAirportForms(earlier ? AirportForms::Fs9 : AirportForms::Newer);
  if (!earlier) bgl.UsePlainText();
  platform::TextFile out(platform::StandardOutputSink(), "the standard output");
  switch (parsed->output) {
    case Output::Records:
      RenderRecords(bgl, out);
      if (!earlier && result == kBglOk && !out.Written()) SayWhyNothingIsDrawn(bgl, shown);
      break;
    case Output::Sections:
      WriteSections(bgl, result, earlier, out);
      break;
    case Output::Models:
    case Output::Lods:
      if (result == kBglOk &&
          !WriteModels(bgl, shown, earlier ? NameForm::AsEarlier : NameForm::Field,
                       parsed->output == Output::Lods, out)) {
        platform::ErrorWriteLine("bgldump: " + shown + ": no model-data section");
      }
      break;
  }
  out.Close();
  if (result != kBglOk) {
    platform::ErrorWriteLine("bgldump: " + shown + ": result " + std::to_string(result) + ": " +
                             (earlier ? BglResultText(result) : LoadFailureText(bgl, result)));
    return kExitLoadFailed;
  }
  return kExitOk;
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  // The fatal error here: the standard output cannot be written.
  return tarnwick::RunProgram(argc, argv, tarnwick::Run, "bgldump: ", "out of memory",
                              tarnwick::kExitLoadFailed);
}
