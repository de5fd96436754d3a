#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/file.h"

namespace tarnwick::platform {

namespace {
class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  int64_t Read(void* dst, int64_t count) override {
    if (count < 0) return -1;
    auto* out = static_cast<char*>(dst);
    int64_t delivered = 0;
    // A single read may deliver less than asked for large counts; keep reading to the end.
    while (delivered < count) {
      const ssize_t got = read(fd_, out + delivered, static_cast<size_t>(count - delivered));
      if (got < 0) {
        if (errno == EINTR) continue;
        return delivered > 0 ? delivered : -1;
      }
      if (got == 0) break;
      delivered += got;
    }
    return delivered;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current) whence = SEEK_CUR;
    if (origin == SeekOrigin::End) whence = SEEK_END;
    const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
  }

 private:
  int fd_;
};
}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; such files are refused below.
  if (path.find('\0') != std::string::npos) return nullptr;  // would name another file
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd);
}

}  // namespace tarnwick::platform
