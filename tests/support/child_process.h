#pragma once
// Code run in a child process of the test (fork): to end it by a signal at a chosen moment, to
// hold something while the test goes on, or to run as another user. POSIX tests only.
#ifndef _WIN32

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace tarnwick::test_support {

// The user the tests take for "another user" when they run as root.
inline constexpr uid_t kNobody = 65534;

// In a child: as root, becomes the user nobody, for whom permissions hold; false on failure.
inline bool BecomeAnotherUser() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Runs body() in a child that then ends with exit code 0; the status it ended with (waitpid's).
template <class Body>
int RunInChild(Body&& body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// A child that runs body(say), where say(byte) tells the test one byte, and then waits to be
// ended; it is killed when the object goes.
class WaitingChild {
 public:
  template <class Body>
  explicit WaitingChild(Body&& body) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      const auto say = [fd = ends[1]](char byte) {
        if (write(fd, &byte, 1) != 1) _exit(1);
      };
      body(say);
      for (;;) pause();
    }
    close(ends[1]);
    said_ = ends[0];
  }
  ~WaitingChild() {
    Kill();
    if (said_ >= 0) close(said_);
  }
  WaitingChild(const WaitingChild&) = delete;
  WaitingChild& operator=(const WaitingChild&) = delete;

  // The next byte the child told; 0 when it ended first.
  char Heard() {
    char byte = 0;
    if (said_ < 0 || read(said_, &byte, 1) != 1) return 0;
    return byte;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int said_ = -1;
};

}  // namespace tarnwick::test_support

#endif
