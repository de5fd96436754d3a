#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"

namespace tarnwick::platform {

namespace {
// Unbuffered: each call reaches the stream at once, in order with every other writer of it.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // console output has no one to report a failure to
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

std::string Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return line;
}

}  // namespace

void PrepareStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free number, which is fd: the lower ones are open by now.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
  signal(SIGPIPE, SIG_IGN);
}

void ConsoleWrite(std::string_view text) {
  WriteAll(STDOUT_FILENO, text);
}

void ConsoleWriteLine(std::string_view text) {
  WriteAll(STDOUT_FILENO, Line(text));
}

void ErrorWriteLine(std::string_view text) {
  WriteAll(STDERR_FILENO, Line(text));
}

}  // namespace tarnwick::platform
