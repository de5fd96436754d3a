#pragma once
// Runs the project's programs as child processes for the end-to-end tests: one interface, one
// implementation per host (fork and exec on POSIX, CreateProcess on Windows).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace tarnwick::app_test {

namespace fs = std::filesystem;

using test_support::ReadBytes;

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The temporary area of an end-to-end test, with the given subfolders.
using TempArea = test_support::TempFolder;

// How a child's standard stream is set up.
enum class Stream {
  Captured,    // a file of the capture folder (stdin: the null device)
  Closed,      // no descriptor (handle) at all
  BrokenPipe,  // a pipe whose reading end is closed (stdout only)
};

struct RunOptions {
  // Set on top of this process's environment.
  std::vector<std::pair<std::string, std::string>> Env;
  // As root, the child first takes the user nobody, for whom permissions hold (POSIX; on Windows
  // the program is not run and the result says there is no such user).
  bool Unprivileged = false;
  // A run that takes longer is killed and taken as blocked.
  std::chrono::seconds Limit{120};
  Stream In = Stream::Captured;
  Stream Out = Stream::Captured;
  Stream Err = Stream::Captured;
  // When set, a captured standard output goes to this file instead (and reads back as empty).
  fs::path OutFile;
  // When not 0, the child's limits on open files and on its address space in bytes (POSIX).
  uint64_t OpenFileLimit = 0;
  uint64_t AddressSpaceLimit = 0;
};

struct RunResult {
  std::string Out;
  std::string Err;
  int ExitCode = -1;  // -1 when the program did not exit by itself
  int Signal = 0;     // the signal that ended it, if one did (POSIX)
  bool TimedOut = false;
  bool NoUnprivilegedUser = false;
};

// The build folder that holds the programs: on POSIX TARNWICK_BIN_DIR (set by ctest), else the
// parent of the test binary's own folder; on Windows always the latter.
inline fs::path BinDir();

// Runs program with arguments in folder cwd; stdout and stderr are caught in files of captureDir.
// Each argument reaches the program as one argument, byte for byte.
inline RunResult RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                            const fs::path& cwd, const fs::path& captureDir,
                            const RunOptions& options = {});

// The file of the program called name in folder: with ".exe" on Windows.
inline fs::path ProgramPath(const fs::path& folder, const std::string& name) {
#ifdef _WIN32
  return folder / (name + ".exe");
#else
  return folder / name;
#endif
}

}  // namespace tarnwick::app_test

#ifdef _WIN32
#include "tests/app/program_runner_win32.h"
#else
#include "tests/app/program_runner_posix.h"
#endif
