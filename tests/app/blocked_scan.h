#pragma once
// A tarnwick run whose standard output is a pipe of one page, filled beforehand but for the bytes
// of the banner, " Scanning files..." and some dots: the run blocks when it writes the next dot,
// its lock taken, its walk under way and its reports begun, until the pipe is read. POSIX only.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/scan/lib_scenarios.h"
#include "tests/support/child_process.h"

namespace tarnwick::app_test {

class BlockedScan {
 public:
  struct Run {
    std::filesystem::path Program;
    std::string Tree;  // the one argument
    std::filesystem::path Cwd;
    std::filesystem::path WinePrefix;
    size_t Dots = 0;             // written before the run blocks
    bool AsAnotherUser = false;  // as the user nobody (test_support::BecomeAnotherUser)
  };

  explicit BlockedScan(const Run& run) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    out_ = ends[0];
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    const int capacity = fcntl(ends[1], F_GETPIPE_SZ);
    const std::string scan = scan_scenarios::ConsoleOfScan(0);
    const size_t room = scan.find(" Scanning files...\r\n") + 20 + run.Dots;
    if (capacity < 0 || static_cast<size_t>(capacity) <= room) return;
    full_ = static_cast<size_t>(capacity);
    const std::string filler(full_ - room, 'x');
    if (write(ends[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) return;
    const std::string program = run.Program.string();
    const std::string cwd = run.Cwd.string();
    const std::string prefix = run.WinePrefix.string();
    pid_ = fork();
    if (pid_ == 0) {
      // As a shell starts a program: the interrupts at their default actions, none blocked.
      for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE})
        ::signal(signal, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int null = open("/dev/null", O_WRONLY);
      if (dup2(ends[1], STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0 ||
          (run.AsAnotherUser && !test_support::BecomeAnotherUser()) || chdir(cwd.c_str()) != 0) {
        _exit(126);
      }
      setenv("WINEPREFIX", prefix.c_str(), 1);
      execl(program.c_str(), program.c_str(), run.Tree.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
  }
  ~BlockedScan() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  BlockedScan(const BlockedScan&) = delete;
  BlockedScan& operator=(const BlockedScan&) = delete;

  pid_t Pid() const { return pid_; }

  // Whether the run has filled the pipe (and so blocks on its next dot) within a minute.
  bool Blocks() const {
    for (int waited = 0; pid_ > 0 && waited < 60000; ++waited) {
      int held = 0;
      if (ioctl(out_, FIONREAD, &held) == 0 && static_cast<size_t>(held) == full_) return true;
      if (waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      usleep(1000);
    }
    return false;
  }

  // Sends the signal and waits for the end of the run: the signal that ended it, or 0. The pipe
  // is read only afterwards, so the run cannot go on meanwhile.
  int Interrupt(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  // Reads the pipe until the run ends; its exit code, or -1 when a signal ended it.
  int Finish() {
    char buffer[4096];
    while (read(out_, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int out_ = -1;
  size_t full_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tarnwick::app_test

#endif
