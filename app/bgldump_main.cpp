// bgldump: loads one BGL file with the requested section kinds and writes the text of every
// loaded record, in file order, to the standard output.

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "bgl/bgl_file.h"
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
    "usage: bgldump [--kinds LIST] [--fs9 | --sections | --models] FILE",
    "",
    "Loads the BGL file FILE and writes the text of every loaded record to the standard output.",
    "",
    "  --kinds LIST  the section kinds to load, comma-separated, in any letter case:",
    "                Airport, VOR, NDB, Markers, Boundary, Waypoint, Geopol, Scenery,",
    "                Namelist, Model, AddApt, Exclusion, AnySection (the default: every",
    "                section)",
    "  --fs9         airport blocks for the FS9 form (record ID 3) alone; by default the",
    "                FSX form (0x3C) and the later one (0xAB) are drawn too",
    "  --sections    instead of the records: the header, the section table and the groups",
    "  --models      instead of the records: each listed model with its GUID, format, name",
    "                and textures, as tarnwick.csv lists them (without the presence test)",
    "  --help        this text",
    "  --version     the version",
    "",
    "Exit codes: 0 loaded and written; 1 the file did not load whole (what loaded is still",
    "written) or the output failed; 2 bad arguments.",
};

// What is written of the loaded file.
enum class Output { Records, Sections, Models };

struct Arguments {
  bool help = false;
  bool version = false;
  Output output = Output::Records;
  AirportForms forms = AirportForms::Newer;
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
      parsed.forms = AirportForms::Fs9;
    } else if (arg == "--sections" || arg == "--models") {
      if (parsed.output != Output::Records) {
        error = "--sections and --models cannot be combined";
        return std::nullopt;
      }
      parsed.output = arg == "--sections" ? Output::Sections : Output::Models;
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
  if (parsed.output == Output::Models) {
    if (parsed.kindsGiven) {
      error = "--models loads the model data alone and takes no --kinds";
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
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x" + std::string(static_cast<size_t>(digits), '0');
  for (int i = digits + 1; i >= 2; --i, value >>= 4)
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

// The header's figures, the section table as the reader kept it (one line per section), then each
// section's groups; a section whose kind was not loaded shows none. A file that failed to load
// shows what was read before the failure; one that is not of this format, nothing.
void WriteSections(const TNewBGL& bgl, int32_t result, platform::TextFile& out) {
  if (result == kBglBadMarker) return;
  out.WriteLine("header: word " + Hex(bgl.HeaderWord, 4) + ", section table at " +
                Hex(bgl.SectionTableOffset, 8) + ", sections " + std::to_string(bgl.SectionCount) +
                ", values " + Hex(bgl.HeaderValue1, 8) + " " + Hex(bgl.HeaderValue2, 8) +
                ", size " + std::to_string(bgl.FileSize > 0 ? bgl.FileSize - 1 : 0));
  for (size_t i = 0; i < bgl.Sections.size(); ++i) {
    const TNewBGLSection& section = *bgl.Sections[i];
    out.WriteLine("section " + std::to_string(i) + ": " + std::string(KindName(section.Kind)) +
                  ", type " + Hex(section.TypeCode, 2) + ", groups " +
                  std::to_string(section.GroupCount) + ", group table at " +
                  Hex(section.GroupTableOffset, 8) + ", size " +
                  std::to_string(section.GroupTableSize));
  }
  for (size_t i = 0; i < bgl.Sections.size(); ++i) {
    const TNewBGLSection& section = *bgl.Sections[i];
    out.WriteLine("groups of section " + std::to_string(i) + " (" +
                  std::string(KindName(section.Kind)) +
                  "):" + (section.Groups.empty() ? " none loaded" : ""));
    for (size_t g = 0; g < section.Groups.size(); ++g) {
      const TBGLGroup& group = *section.Groups[g];
      out.WriteLine("\tgroup " + std::to_string(g) + ": records " +
                    std::to_string(group.RecordCount) + " (" + std::to_string(group.Items.size()) +
                    " loaded), data at " + Hex(group.DataOffset, 8) + ", size " +
                    std::to_string(group.DataSize));
    }
  }
}

// The file's block as tarnwick.csv lists it, each texture line without its presence test. False,
// writing nothing, for a file without a model-data section.
bool WriteModels(const TNewBGL& bgl, const std::string& shownPath, platform::TextFile& out) {
  if (!bgl.LoadedKinds.Contains(TBGLSectionKind::Model)) return false;
  out.Write("BGL file:,");
  out.WriteField(shownPath);
  out.WriteLine();
  const TBGLGroup* group = ListedModelGroup(bgl);
  if (group == nullptr) return true;
  for (size_t i = 0; i < ListedModelCount(*group); ++i) {
    const auto* model = dynamic_cast<const TModelBGLItem*>(group->Items[i].get());
    if (model == nullptr) continue;
    WriteModelLine(out, ModelGuidText(*model), *model);
    if (model->Textures.empty()) continue;
    out.WriteLine("required textures:");
    for (const std::string_view texture : model->Textures) {
      out.WriteField(texture);
      out.WriteLine();
    }
  }
  return true;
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
  TNewBGL bgl(parsed->file, result, parsed->kinds, notifier);
  bgl.DrawAirportForms(parsed->forms);
  const std::string shown = platform::PrintableName(platform::ReportPath(parsed->file));
  platform::TextFile out(platform::StandardOutputSink(), "the standard output");
  switch (parsed->output) {
    case Output::Records:
      RenderRecords(bgl, out);
      break;
    case Output::Sections:
      WriteSections(bgl, result, out);
      break;
    case Output::Models:
      if (result == kBglOk && !WriteModels(bgl, shown, out)) {
        platform::ErrorWriteLine("bgldump: " + shown + ": no model-data section");
      }
      break;
  }
  out.Close();
  if (result != kBglOk) {
    platform::ErrorWriteLine("bgldump: " + shown + ": result " + std::to_string(result) + ": " +
                             BglResultText(result));
    return kExitLoadFailed;
  }
  return kExitOk;
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  tarnwick::platform::PrepareStandardStreams();
  // The one handler: the standard output cannot be written.
  try {
    return tarnwick::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const tarnwick::platform::FatalError& error) {
    tarnwick::platform::ErrorWriteLine(std::string("bgldump: ") + error.what());
    return tarnwick::kExitLoadFailed;
  }
}
