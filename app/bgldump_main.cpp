// bgldump: loads one BGL file with the requested section kinds and writes the text of every
// loaded record, in file order, to the standard output.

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
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/locale.h"
#include "platform/names.h"
#include "platform/notice.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "render/file_views.h"
#include "render/format.h"

namespace tarnwick {
namespace {

// Turns a command line into one load and one text dump. ParseArguments reduces the arguments to an
// Arguments value. From it Run builds a single TNewBGL, and one of three writers then sends its
// text to the standard output. Notices, usage errors and load failures go to the standard error
// stream, so redirected output holds the dump alone. The load's result code is turned into an exit
// code only after the writing, because records and sections are written whatever that code is.
constexpr int kExitOk = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitUsage = 2;

// The first element is also printed alone after an argument error, so it must stay a complete
// one-line synopsis.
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
  // Kept apart from kinds because "--kinds AnySection" names the default, and --models and --lods
  // must still refuse it.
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
    // For the last name comma is npos, and substr cuts the oversized count at the end of the list.
    // In "VOR,NDB" the first pass has start 0 and comma 3, giving "VOR"; the second has start 4
    // and no comma, giving "NDB". After a trailing comma start equals the list's size, which
    // substr accepts, and the empty name goes to the lookup.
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

// Arguments are read left to right and the first error ends the reading. --help and --version also
// return at once, so what follows them goes unchecked: "--help --bogus" shows the help, while
// "--bogus --help" is an error.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error) {
  Arguments parsed;
  // A flag of its own, since an empty argument counts as a FILE too and parsed.file could not tell
  // it from none.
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
      // The next argument is taken as the list even if it starts with a dash. A repeated --kinds
      // replaces the earlier set and does not add to it.
      std::optional<TBGLSectionKinds> kinds = ParseKinds(args[++i], error);
      if (!kinds) return std::nullopt;
      parsed.kinds = *kinds;
      parsed.kindsGiven = true;
    } else if (arg == "--fs9") {
      parsed.earlier = true;
    } else if (arg == "--sections" || arg == "--models" || arg == "--lods") {
      // Records has no option of its own, so another value here means that an output option came
      // before.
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
      // A lone "-" is too short for this branch and is taken as the FILE.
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
  // Checked after the loop, so --kinds is refused whether it stands before or after the output
  // option.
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
    // emplace reports false for a text already in the set, which is what drops the repeats.
    if (!shown_.emplace(text).second) return;
    platform::ErrorWriteLine("bgldump: " + file_ + ": " + std::string(text));
  }

 private:
  std::string file_;
  std::set<std::string, std::less<>> shown_;
};

// A file that loaded but drew no line says so on the standard error stream, with what it holds.
void SayWhyNothingIsDrawn(const TNewBGL& bgl, const std::string& shownPath) {
  platform::ErrorWriteLine("bgldump: " + shownPath + ": " + WhyNothingIsDrawn(bgl));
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
  // Declared before loaded, so it is destroyed after the TNewBGL that was given it.
  ConsoleNotifier notifier(parsed->file);
  const bool earlier = parsed->earlier;
  const BglReading reading =
      earlier ? kEarlierReading : BglReading{.Prepar3dModels = true, .UnknownSectionsApart = true};
  const std::string shown = platform::PrintableName(platform::ReportPath(parsed->file));
  // Declared outside the try block so that the object outlives it; the block then covers the load
  // alone, and its message can name the file.
  std::unique_ptr<TNewBGL> loaded;
  try {
    loaded = std::make_unique<TNewBGL>(parsed->file, result, parsed->kinds, notifier, reading);
  } catch (const std::bad_alloc&) {
    platform::ErrorWriteLine("bgldump: " + shown + ": out of memory while loading");
    return kExitLoadFailed;
  }
  TNewBGL& bgl = *loaded;
  // The airport forms and the text style are chosen before a writer below draws from bgl.
  bgl.DrawAirportForms(earlier ? AirportForms::Fs9 : AirportForms::Newer);
  if (!earlier) bgl.UsePlainText();
  platform::TextFile out(platform::StandardOutputSink(), "the standard output");
  switch (parsed->output) {
    case Output::Records:
      RenderRecords(bgl, out);
      // A failed load is explained by the result line further down, and --fs9 keeps silent about
      // an empty dump.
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
        // This is only a note: the load succeeded, so the exit code stays 0.
        platform::ErrorWriteLine("bgldump: " + shown + ": no model-data section");
      }
      break;
  }
  // Closed before the exit code is chosen, so a FatalError thrown here reaches RunProgram and
  // cannot follow a reported success.
  out.Close();
  if (result != kBglOk) {
    // LoadFailureText also takes bgl, so the loaded object must still exist here, even after a
    // failed load.
    platform::ErrorWriteLine("bgldump: " + shown + ": result " + std::to_string(result) + ": " +
                             (earlier ? BglResultText(result) : LoadFailureText(bgl, result)));
    return kExitLoadFailed;
  }
  return kExitOk;
}

}  // namespace
}  // namespace tarnwick

// RunProgram passes Run the arguments without the program name, and turns a FatalError or
// bad_alloc that leaves Run into a message and kExitLoadFailed. Exit code 1 therefore also covers
// memory that runs out during rendering, while 2 comes from Run's argument check alone.
int main(int argc, char** argv) {
  // The fatal error here: the standard output cannot be written.
  return tarnwick::RunProgram(argc, argv, tarnwick::Run, "bgldump: ", "out of memory",
                              tarnwick::kExitLoadFailed);
}
