#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/file.h"

namespace tarnwick::platform {

namespace {
// The position is kept here and every read names it (pread), so a seek costs no system call: a
// whole-file load is open, fstat, one read and close. Seeks from the end use the length taken
// when the file was opened.
class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, int64_t length) : fd_(fd), length_(length) {}
  ~PosixInputFile() override { close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  int64_t Read(void* dst, int64_t count) override {
    if (count < 0) return -1;
    auto* out = static_cast<char*>(dst);
    int64_t delivered = 0;
    // A single read may deliver less than asked for large counts; keep reading to the end.
    while (delivered < count) {
      const ssize_t got = pread(fd_, out + delivered, static_cast<size_t>(count - delivered),
                                static_cast<off_t>(position_ + delivered));
      if (got < 0) {
        if (errno == EINTR) continue;
        if (delivered == 0) return -1;
        break;
      }
      if (got == 0) break;
      delivered += got;
    }
    position_ += delivered;
    return delivered;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t base = 0;
    if (origin == SeekOrigin::Current) base = position_;
    if (origin == SeekOrigin::End) base = length_;
    // As lseek: no position before the start, nor one beyond what off_t holds.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }

 private:
  int fd_;
  int64_t length_;
  int64_t position_ = 0;
};

}  // namespace

bool InputFile::Open(const std::string& path, std::unique_ptr<InputFile>& file,
                     std::string& error) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; such files are refused below.
  if (path.find('\0') != std::string::npos) {  // would name another file
    error = std::strerror(EINVAL);
    return false;
  }
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    close(fd);
    return false;
  }
  file = std::make_unique<PosixInputFile>(fd, static_cast<int64_t>(info.st_size));
  return true;
}

}  // namespace tarnwick::platform
