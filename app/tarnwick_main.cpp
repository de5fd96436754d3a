// The scan program: lists the library objects of the BGL files below a folder, with their
// textures, in three reports in the current working directory.

#include <string>
#include <vector>

#include "app/version.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/fatal.h"
#include "platform/locale.h"
#include "platform/report_set.h"
#include "render/format.h"
#include "scan/fs_registry.h"
#include "scan/lib_search.h"

namespace tarnwick {
namespace {

constexpr const char* kBanner =
    " Tarnwick V" TARNWICK_VERSION " - library object and texture check for FS9 and FSX scenery";
constexpr const char* kNotFound = " FS application not found or invalid scan folder!";

// The folder to scan, and the same folder as the reports show it.
struct ScanFolder {
  std::string Host;
  std::string Shown;
};

// The single argument, or the install folder: FSX before FS9.
ScanFolder ChooseScanFolder(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1) return {arguments.front(), arguments.front()};
  const TFSRegistry installs;
  if (installs.Versions.test(10)) return {installs.FSXPath, installs.FSXShownPath};
  return {installs.FS9Path, installs.FS9ShownPath};
}

void Scan(const ScanFolder& scanFolder) {
  TLibSearch scan;
  const std::string root = WithTrailingSeparator(scanFolder.Host);
  scan.TextureRoot = root + "texture" + platform::kPathSeparator;
  scan.ShowRootAs(root, WithTrailingSeparator(scanFolder.Shown));
  scan.SearchTree(root, "*.bgl");
  scan.WriteSummaries();
  scan.Finish();
}

int Run(const std::vector<std::string>& arguments) {
  SetDecimalSeparator(platform::ReadDecimalSeparator());

  platform::ConsoleWriteLine(kBanner);
  platform::ConsoleWriteLine();
  const ScanFolder scanFolder = ChooseScanFolder(arguments);
  if (scanFolder.Host.empty() || !platform::FolderExists(scanFolder.Host)) {
    platform::ConsoleWriteLine(kNotFound);
    return 0;
  }
  // A second scan in this folder is refused before it touches a report.
  const platform::FolderLock reportFolder = platform::LockReportFolder();
  platform::ConsoleWriteLine(" Scanning files...");
  Scan(scanFolder);
  platform::ConsoleWriteLine();
  platform::ConsoleWriteLine(" Done!");
  platform::ConsoleWriteLine();
  return 0;
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  tarnwick::platform::PrepareStandardStreams();
  // The run's one handler: a report or registry value that the host cannot serve.
  try {
    return tarnwick::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const tarnwick::platform::FatalError& error) {
    tarnwick::platform::ErrorWriteLine(error.what());
    return 1;
  }
}
