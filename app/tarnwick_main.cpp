// The scan program: lists the library objects of the BGL files below a folder, with their
// textures, in three reports in the current working directory.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program_main.h"
#include "app/version.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/report_set.h"
#include "platform/textfile.h"
#include "render/format.h"
#include "scan/fs_registry.h"
#include "scan/lib_search.h"

namespace tarnwick {
namespace {

constexpr const char* kBanner =
    " Tarnwick V" TARNWICK_VERSION " - library object and texture check for FS9 and FSX scenery";
constexpr const char* kNotFound = " FS application not found or invalid scan folder!";
constexpr const char* kUsage = " usage: tarnwick [FOLDER]";

constexpr int kExitScanned = 0;
constexpr int kExitNothingScanned = 2;
// The scan ran, but some texture references could not be checked (the summary says which).
constexpr int kExitIncomplete = 3;

// The folder to scan and, for a person told that there is none, where it came from.
struct ScanFolderChoice {
  std::string Folder;
  std::string Shown;    // the same folder as the reports show it
  std::string Origin;   // how a message names the folder; empty when the registry gave none
  std::string WhyNone;  // when the registry gave none: what was read and missed
};

std::string Quoted(const std::string& text) {
  return "\"" + platform::PrintableName(text) + "\"";
}

std::string FindingText(TFSRegistry::Finding finding) {
  switch (finding) {
    case TFSRegistry::Finding::NoKey:
      return "no such key";
    case TFSRegistry::Finding::NoValue:
      return "no folder in \"AppPath\"";
    case TFSRegistry::Finding::Path:
      break;
  }
  return "a folder";
}

std::string KeyText(std::string_view keyPath) {
  return "HKEY_CURRENT_USER\\" + std::string(keyPath);
}

// The install folder: FSX before FS9.
ScanFolderChoice InstallFolder() {
  const TFSRegistry installs;
  ScanFolderChoice choice;
  const std::string where = platform::RegistryWhereText();
  if (installs.Versions.test(10) || installs.Versions.test(9)) {
    const bool fsx = installs.Versions.test(10);
    choice.Folder = fsx ? installs.FSXPath : installs.FS9Path;
    choice.Shown = fsx ? installs.FSXShownPath : installs.FS9ShownPath;
    choice.Origin = std::string(fsx ? "the FSX folder " : "the FS9 folder ") +
                    Quoted(choice.Folder) + " (\"AppPath\" of " +
                    KeyText(fsx ? TFSRegistry::kFSXKeyPath : TFSRegistry::kFS9KeyPath) + " in " +
                    where + ")";
    return choice;
  }
  choice.WhyNone = " No simulator install found in " + where + ": " +
                   KeyText(TFSRegistry::kFSXKeyPath) + " has " + FindingText(installs.FSXFinding) +
                   ", " + KeyText(TFSRegistry::kFS9KeyPath) + " has " +
                   FindingText(installs.FS9Finding) + ".";
  return choice;
}

// The single argument, or the install folder. Two or more arguments are taken as none, most
// likely a folder name with spaces that was not quoted: a person is told so.
ScanFolderChoice ChooseScanFolder(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1) {
    return {arguments.front(), arguments.front(), Quoted(arguments.front()), {}};
  }
  if (arguments.size() > 1) {
    platform::ErrorWriteLine(" " + std::to_string(arguments.size()) +
                             " arguments given: the folder comes from the registry, as with "
                             "none. Quote a folder whose name holds spaces to scan it, as in "
                             "tarnwick \"Addon Scenery\".");
  }
  return InstallFolder();
}

// path without the separators that end it, unless it is nothing else.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == platform::kPathSeparator[0]) path.pop_back();
  return path;
}

std::string NotListed(const ScanFolderChoice& choice, const std::string& why) {
  return " No folder to scan: " + choice.Origin + " could not be listed (" +
         platform::PrintableName(why) + ").";
}

// Why a chosen folder cannot be scanned; empty when it can.
std::string WhyNotScannable(const ScanFolderChoice& choice) {
  if (choice.Origin.empty()) return choice.WhyNone;
  if (choice.Folder.empty()) return " No folder to scan: the folder given is empty.";
  if (platform::FolderExists(choice.Folder)) {
    platform::FolderListing listing;
    std::string unlisted;
    if (platform::ListFolder(WithTrailingSeparator(choice.Folder), "*.bgl", listing, unlisted)) {
      return {};
    }
    return NotListed(choice, unlisted);
  }
  // A file named with a separator at its end ("fs9.exe/") is still a file that stands there.
  if (platform::PathExists(WithoutTrailingSeparators(choice.Folder))) {
    return " No folder to scan: " + choice.Origin + " is not a folder.";
  }
  return " No folder to scan: " + choice.Origin + " does not exist.";
}

// The worker threads of the scan: TARNWICK_THREADS (1 to 64), else DefaultThreadCount. Any
// other value is named on the standard error stream and the default taken.
unsigned ThreadCount() {
  const unsigned fallback = DefaultThreadCount(std::thread::hardware_concurrency());
  const char* value = std::getenv("TARNWICK_THREADS");
  if (value == nullptr) return fallback;
  const std::string text = value;
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error == std::errc() && end == text.data() + text.size() && count >= 1 &&
      count <= kMostThreads) {
    return count;
  }
  platform::ErrorWriteLine(" TARNWICK_THREADS=" + Quoted(text) +
                           " is not a thread count from 1 to " + std::to_string(kMostThreads) +
                           ": the scan takes " + std::to_string(fallback) + ".");
  return fallback;
}

#ifdef TARNWICK_BENCH_SPIN
// The benchmark build alone: TARNWICK_BENCH_SPIN=N has the scan's idle threads spin N looks (0:
// sleep at once) instead of the default, for the figures behind DefaultSpin. The program proper
// reads no such setting.
std::optional<Spin> BenchSpin() {
  const char* value = std::getenv("TARNWICK_BENCH_SPIN");
  if (value == nullptr) return std::nullopt;
  int looks = 0;
  const std::string_view text = value;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), looks);
  if (error != std::errc() || end != text.data() + text.size() || looks < 0) return std::nullopt;
  return Spin{looks};
}
#endif

// TARNWICK_SUMMARY=full: the summary names every path of every reason.
bool SummaryOfEveryPath() {
  const char* value = std::getenv("TARNWICK_SUMMARY");
  return value != nullptr && std::string_view(value) == "full";
}

// Nothing is scanned: the console's message, the reason and the usage on the standard error
// stream.
int NothingScanned(const std::string& why) {
  platform::ConsoleWriteLine(kNotFound);
  platform::ErrorWriteLine(why);
  platform::ErrorWriteLine(kUsage);
  return kExitNothingScanned;
}

int Run(const std::vector<std::string>& arguments) {
  SetDecimalSeparator(platform::ReadDecimalSeparator());
  // The workers' large blocks go back when freed: N threads need little more than one.
  platform::ReturnLargeBlocksToTheHost();

  platform::ConsoleWriteLine(kBanner);
  platform::ConsoleWriteLine();
  const ScanFolderChoice choice = ChooseScanFolder(arguments);
  if (const std::string why = WhyNotScannable(choice); !why.empty()) return NothingScanned(why);
  // A second scan in this folder is refused before it touches a report.
  const platform::FolderLock reportFolder = platform::LockReportFolder();
  if (reportFolder.Outcome() != platform::FolderLock::State::Held) {
    platform::ErrorWriteLine(reportFolder.Text());
  }
  platform::RecoverReportSet({kScanReportNames.begin(), kScanReportNames.end()}, reportFolder);
  platform::ConsoleWriteLine(" Scanning files...");
  ScanOptions options;
  options.Threads = ThreadCount();
  options.ShownRoot = WithTrailingSeparator(choice.Shown);
  options.SummaryOfEveryPath = SummaryOfEveryPath();
#ifdef TARNWICK_BENCH_SPIN
  options.IdleSpin = BenchSpin();
#endif
  TLibSearch scan(std::move(options));
  const ScanSummary& summary = scan.Scan(WithTrailingSeparator(choice.Folder));
  // The folder could be listed a moment ago: it changed since.
  if (!scan.RootNotListed().empty()) return NothingScanned(NotListed(choice, scan.RootNotListed()));
  platform::ConsoleWriteLine();
  platform::ConsoleWriteLine(" Done!");
  platform::ConsoleWriteLine();
  summary.WriteLines([](std::string_view line) { platform::ErrorWriteLine(line); });
  return summary.UncheckedLines() > 0 ? kExitIncomplete : kExitScanned;
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  // Memory that runs out in a file's load only passes that file over; in the scan's own tables it
  // ends the run.
  return tarnwick::RunProgram(argc, argv, tarnwick::Run, "", "out of memory: the scan cannot go on",
                              1);
}
