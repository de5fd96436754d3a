/*
 * Starts a program in a forked child, waits for it with a time limit and hands back its output and
 * how it ended. The child sets up its streams, user, folder, descriptors, limits and environment
 * in that order, then execs; a step that fails ends it with an exit code from 123 to 127, which
 * the parent sees as the program's own. Output travels through files in the capture folder, read
 * once the child is reaped.
 */
#pragma once
// The POSIX side of program_runner.h: fork, exec and waitpid.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/app/program_runner.h"

namespace tarnwick::app_test {

inline fs::path BinDir() {
  // Made absolute because the child changes folder before execv, where a relative path would point
  // elsewhere.
  if (const char* dir = std::getenv("TARNWICK_BIN_DIR")) return fs::absolute(dir);
  // Two levels up: a test binary build/tests/app_test gives build.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// In a child before exec: the stream fd as asked; false on failure.
inline bool SetUpStream(int fd, Stream stream, const fs::path& file) {
  switch (stream) {
    case Stream::Closed:
      return close(fd) == 0;
    case Stream::BrokenPipe: {
      int ends[2];
      if (pipe(ends) != 0) return false;
      close(ends[0]);
      // The pipe may already have landed on fd itself; closing it then would undo the setup.
      return dup2(ends[1], fd) >= 0 && (ends[1] == fd || close(ends[1]) == 0);
    }
    case Stream::Captured:
      break;
  }
  const int opened = fd == STDIN_FILENO ? open(file.c_str(), O_RDONLY)
                                        : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // With stdin closed, open returns 0 for stdout's file: dup2 copies it to 1 and closing 0 leaves
  // stdin closed again.
  return opened >= 0 && dup2(opened, fd) >= 0 && (opened == fd || close(opened) == 0);
}

// In a child before exec: a limit on a resource, soft and hard; false on failure.
inline bool SetLimit(int resource, uint64_t limit) {
  // 0 leaves the inherited limit as it is.
  if (limit == 0) return true;
  const rlimit value{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  return setrlimit(resource, &value) == 0;
}

inline RunResult RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                            const fs::path& cwd, const fs::path& captureDir,
                            const RunOptions& options) {
  constexpr uid_t kNobody = 65534;
  const fs::path outFile = captureDir / "stdout";
  const fs::path errFile = captureDir / "stderr";
  std::vector<std::string> argvText = {program.string()};
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into argvText, which must stay unchanged until execv.
  for (std::string& text : argvText) argv.push_back(text.data());
  argv.push_back(nullptr);

  std::error_code ignored;
  fs::remove(outFile, ignored);  // a stream that is not captured reads as empty
  fs::remove(errFile, ignored);
  // Made before the fork: a failed start says why on the captured standard error.
  const std::string cannotStart = "RunProgram: cannot start " + program.string() +
                                  (options.Unprivileged ? " as the user nobody" : "") + ": ";
  const pid_t child = fork();
  if (child == 0) {
    // An ignored signal stays ignored across exec.
    signal(SIGPIPE, SIG_DFL);  // as a shell starts a program
    if (!SetUpStream(STDIN_FILENO, options.In, "/dev/null") ||
        !SetUpStream(STDOUT_FILENO, options.Out,
                     options.OutFile.empty() ? outFile : options.OutFile) ||
        !SetUpStream(STDERR_FILENO, options.Err, errFile)) {
      _exit(126);
    }
    // The capture files are open by now, so they need no rights of the new user. Groups go before
    // setuid, which gives up the right to change them.
    if (options.Unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(125);
    }
    if (chdir(cwd.c_str()) != 0) _exit(124);
    // The program starts with the standard streams alone, whatever this process holds open.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
    if (!SetLimit(RLIMIT_NOFILE, options.OpenFileLimit) ||
        !SetLimit(RLIMIT_AS, options.AddressSpaceLimit)) {
      _exit(123);
    }
    for (const auto& [name, value] : options.Env) setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    // Taken before the writes, which may change errno.
    const char* reason = strerror(errno);
    if (write(STDERR_FILENO, cannotStart.data(), cannotStart.size()) > 0 &&
        write(STDERR_FILENO, reason, strlen(reason)) > 0) {
      (void)!write(STDERR_FILENO, "\n", 1);
    }
    _exit(127);
  }
  RunResult result;
  if (child < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + options.Limit;
  int status = 0;
  pid_t done = 0;
  // With WNOHANG, 0 means the child still runs.
  while ((done = waitpid(child, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child. done stays 0, so a timed-out run keeps ExitCode -1 and Signal 0.
      waitpid(child, &status, 0);
      result.TimedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (done == child && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (done == child && WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  result.NoUnprivilegedUser = result.ExitCode == 125 || result.ExitCode == 124;
  result.Out = ReadBytes(outFile);
  result.Err = ReadBytes(errFile);
  return result;
}

}  // namespace tarnwick::app_test
