#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/textfile.h"

namespace tarnwick::platform {

namespace {
std::string ErrorText(int error) {
  return std::strerror(error);
}

class FdSink : public ByteSink {
 public:
  FdSink(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdSink() override {
    if (owned_ && fd_ >= 0) close(fd_);
  }
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;

  bool Write(const char* bytes, size_t count) override {
    if (fd_ < 0) return Failed(EBADF);
    while (count > 0) {
      const ssize_t written = write(fd_, bytes, count);
      if (written < 0) {
        if (errno == EINTR) continue;
        return Failed(errno);
      }
      if (written == 0) return Failed(EIO);
      bytes += written;
      count -= static_cast<size_t>(written);
    }
    return true;
  }

  // The standard output stream stays open; a file's close reports what the system reports.
  bool Close() override {
    if (!owned_ || fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) return Failed(errno);
    return true;
  }

  std::string Error() const override { return error_; }

 private:
  bool Failed(int error) {
    error_ = ErrorText(error);
    return false;
  }

  int fd_;
  bool owned_;
  std::string error_;
};
}  // namespace

std::unique_ptr<ByteSink> CreateFileSink(const std::string& path, std::string& error) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = ErrorText(errno);
    return nullptr;
  }
  return std::make_unique<FdSink>(fd, true);
}

std::unique_ptr<ByteSink> StandardOutputSink() {
  return std::make_unique<FdSink>(STDOUT_FILENO, false);
}

}  // namespace tarnwick::platform
