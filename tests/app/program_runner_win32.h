#pragma once
// The Windows side of program_runner.h: CreateProcessA, with the standard streams as inheritable
// handles and a wait that ends the child when it runs too long.

#include <windows.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/app/program_runner.h"

namespace tarnwick::app_test {

inline fs::path BinDir() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
  return fs::path(path).parent_path().parent_path();
}

namespace win32_run {

// An argument as the C runtime's parser gives it back unchanged: as it is when it holds no blank
// and no quote, else in quotes, with each quote escaped and the backslashes before a quote (or
// before the closing one) doubled.
inline std::string QuoteArgument(std::string_view text) {
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

// The program's name is taken up to the next quote, without escapes; a path holds no quote.
inline std::string CommandLine(const fs::path& program, const std::vector<std::string>& arguments) {
  std::string line = "\"" + program.string() + "\"";
  for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
  return line;
}

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// This process's environment with the additions, as the block CreateProcessA takes: each
// "NAME=value" ends in a NUL, and one more NUL ends the block. Names ignore case on Windows.
inline std::string EnvironmentBlock(
    const std::vector<std::pair<std::string, std::string>>& additions) {
  std::vector<std::string> entries;
  if (char* strings = GetEnvironmentStringsA()) {
    for (const char* entry = strings; *entry != '\0'; entry += entries.back().size() + 1) {
      entries.emplace_back(entry);
    }
    FreeEnvironmentStringsA(strings);
  }
  for (const auto& [name, value] : additions) {
    std::erase_if(entries, [&name](const std::string& entry) {
      // "=C:=C:\..." entries begin with "=": their name runs to the second "=".
      const size_t equals = entry.find('=', 1);
      return SameName(std::string_view(entry).substr(0, equals), name);
    });
    entries.push_back(name + "=" + value);
  }
  std::string block;
  for (const std::string& entry : entries) block += entry + '\0';
  block += '\0';
  return block;
}

// A handle owned here, closed when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The child's end of a standard stream: an inheritable handle, or none for a closed stream.
// forWriting false: the stream is read (stdin) from file.
inline Handle StreamHandle(Stream stream, const fs::path& file, bool forWriting) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  switch (stream) {
    case Stream::Closed:
      return Handle();
    case Stream::BrokenPipe: {
      HANDLE reading = nullptr;
      HANDLE writing = nullptr;
      if (!CreatePipe(&reading, &writing, &inherit, 0)) return Handle();
      CloseHandle(reading);
      return Handle(writing);
    }
    case Stream::Captured:
      break;
  }
  const std::string path = file.string();
  return Handle(CreateFileA(
      path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
      &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace win32_run

inline RunResult RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                            const fs::path& cwd, const fs::path& captureDir,
                            const RunOptions& options) {
  using namespace win32_run;
  const fs::path outFile = captureDir / "stdout";
  const fs::path errFile = captureDir / "stderr";
  RunResult result;
  if (options.Unprivileged) {
    result.NoUnprivilegedUser = true;
    return result;
  }
  std::error_code ignored;
  fs::remove(outFile, ignored);  // a stream that is not captured reads as empty
  fs::remove(errFile, ignored);
  {
    const Handle in = StreamHandle(options.In, "NUL", false);
    const Handle out =
        StreamHandle(options.Out, options.OutFile.empty() ? outFile : options.OutFile, true);
    const Handle err = StreamHandle(options.Err, errFile, true);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    std::string commandLine = CommandLine(program, arguments);
    std::string environment = options.Env.empty() ? std::string() : EnvironmentBlock(options.Env);
    const std::string programPath = program.string();
    const std::string folder = cwd.string();
    PROCESS_INFORMATION process{};
    // A host that cannot start a process at once (Wine, seen once on a fresh prefix) is asked
    // again a few times; what it last said goes to the result's standard error.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      if (attempt > 0) Sleep(200);
      started = CreateProcessA(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               environment.empty() ? nullptr : environment.data(), folder.c_str(),
                               &startup, &process) != 0;
      if (!started) error = GetLastError();
    }
    if (!started) {
      result.Err = "CreateProcessA failed: error " + std::to_string(error);
      return result;
    }
    const Handle child(process.hProcess);
    CloseHandle(process.hThread);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(options.Limit);
    if (WaitForSingleObject(child.Get(), static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
      TerminateProcess(child.Get(), 1);
      WaitForSingleObject(child.Get(), INFINITE);
      result.TimedOut = true;
    } else if (DWORD code = 0; GetExitCodeProcess(child.Get(), &code)) {
      result.ExitCode = static_cast<int>(code);
    }
  }  // the capture files are closed here, before they are read
  result.Out = ReadBytes(outFile);
  result.Err = ReadBytes(errFile);
  return result;
}

}  // namespace tarnwick::app_test
