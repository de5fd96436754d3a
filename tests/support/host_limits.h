#pragma once
// Hosts that run short: a process whose open-file table is full for the life of an object.
// POSIX tests only.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace tarnwick::test_support {

// Every file handle this process may open is taken (the limit lowered first, so that it takes
// some hundreds at most); the handles and the limit are given back when the object goes.
class OpenFilesExhausted {
 public:
  OpenFilesExhausted() {
    if (getrlimit(RLIMIT_NOFILE, &before_) != 0) return;
    rlimit lowered = before_;
    if (lowered.rlim_cur > kMost) lowered.rlim_cur = kMost;
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) return;
    lowered_ = true;
    for (;;) {
      const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      held_.push_back(fd);
    }
    exhausted_ = open("/dev/null", O_RDONLY | O_CLOEXEC) < 0;
  }
  ~OpenFilesExhausted() {
    for (const int fd : held_) close(fd);
    if (lowered_) setrlimit(RLIMIT_NOFILE, &before_);
  }
  OpenFilesExhausted(const OpenFilesExhausted&) = delete;
  OpenFilesExhausted& operator=(const OpenFilesExhausted&) = delete;

  bool Exhausted() const { return exhausted_; }

 private:
  static constexpr rlim_t kMost = 256;
  rlimit before_{};
  bool lowered_ = false;
  bool exhausted_ = false;
  std::vector<int> held_;
};

}  // namespace tarnwick::test_support

#endif
