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
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/locale.h"
#include "platform/names.h"
#include "platform/notice.h"
#include "platform/textfile.h"
#include "render/format.h"

namespace tarnwick {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage[] = {
    "usage: bgldump [--kinds LIST] FILE",
    "",
    "Loads the BGL file FILE and writes the text of every loaded record to the standard output.",
    "",
    "  --kinds LIST  the section kinds to load, comma-separated, in any letter case:",
    "                Airport, VOR, NDB, Markers, Boundary, Waypoint, Geopol, Scenery,",
    "                Namelist, Model, AddApt, Exclusion, AnySection (the default: every",
    "                section)",
    "  --help        this text",
    "  --version     the version",
    "",
    "Exit codes: 0 loaded and written; 1 the file did not load whole (what loaded is still",
    "written) or the output failed; 2 bad arguments.",
};

// Kind names in kind order, so that a name's index is its kind.
constexpr std::array<std::string_view, 13> kKindNames = {
    "Airport", "VOR",      "NDB",   "Markers", "Boundary",  "Waypoint",   "Geopol",
    "Scenery", "Namelist", "Model", "AddApt",  "Exclusion", "AnySection",
};

struct Arguments {
  bool help = false;
  bool version = false;
  TBGLSectionKinds kinds{TBGLSectionKind::AnySection};
  std::string file;
};

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::optional<TBGLSectionKind> KindOfName(std::string_view name) {
  for (size_t k = 0; k < kKindNames.size(); ++k) {
    if (EqualsIgnoringCase(name, kKindNames[k])) return static_cast<TBGLSectionKind>(k);
  }
  return std::nullopt;
}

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

// Every record of every group of every section, in file order; sections that were not
// requested have no groups.
void RenderRecords(const TNewBGL& bgl, platform::TextFile& out) {
  for (const auto& section : bgl.Sections) {
    for (const auto& group : section->Groups) {
      for (const auto& item : group->Items) item->Render(out, 0);
    }
  }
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
  const TNewBGL bgl(parsed->file, result, parsed->kinds, notifier);
  platform::TextFile out(platform::StandardOutputSink(), "the standard output");
  RenderRecords(bgl, out);
  out.Close();
  if (result != kBglOk) {
    platform::ErrorWriteLine(
        "bgldump: " + platform::PrintableName(platform::ReportPath(parsed->file)) + ": result " +
        std::to_string(result) + ": " + BglResultText(result));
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
