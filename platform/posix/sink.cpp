#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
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

  bool WriteGathered(std::span<const std::string_view> pieces) override {
    if (fd_ < 0) return Failed(EBADF);
    constexpr size_t kMostPieces = 64;  // well below any host's IOV_MAX
    iovec vectors[kMostPieces];
    while (!pieces.empty()) {
      size_t count = 0;
      for (; count < pieces.size() && count < kMostPieces; ++count) {
        vectors[count] = {const_cast<char*>(pieces[count].data()), pieces[count].size()};
      }
      // What a short write leaves goes out piece by piece.
      const ssize_t written = writev(fd_, vectors, static_cast<int>(count));
      if (written < 0 && errno != EINTR) return Failed(errno);
      size_t done = written < 0 ? 0 : static_cast<size_t>(written);
      for (size_t i = 0; i < count; ++i) {
        const size_t taken = std::min(done, pieces[i].size());
        done -= taken;
        if (taken < pieces[i].size() &&
            !Write(pieces[i].data() + taken, pieces[i].size() - taken)) {
          return false;
        }
      }
      pieces = pieces.subspan(count);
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

int OpenOnce(const std::string& path, int flags) {
  int fd;
  do {
    fd =
        open(path.c_str(), flags | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

constexpr const char* kLinkReason = "it is a symbolic link";

// Why a name that exists cannot serve as a report; empty for a regular file.
std::string Unsuitable(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return kLinkReason;
  if (S_ISDIR(info.st_mode)) return ErrorText(EISDIR);
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  return {};
}

// Closes fd when it is open and gives -1, with why in error.
int Refuse(int fd, std::string& error, std::string why) {
  if (fd >= 0) close(fd);
  error = std::move(why);
  return -1;
}

// Writes to a regular file never block; O_NONBLOCK only kept the open from waiting.
int Blocking(int fd, std::string& error) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Refuse(fd, error, ErrorText(errno));
  }
  return fd;
}

// Creates or empties the regular file at path and opens it for writing; -1 with the reason in
// error otherwise. A report's name may be taken by anyone who can write to the folder: a link
// is never followed, a FIFO or device never opened (so never waited on), and a file with other
// names (a hard link) is replaced by a new one, so that no other file is rewritten.
int OpenRegularFile(const std::string& path, std::string& error) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && !Unsuitable(info).empty()) {
    return Refuse(-1, error, Unsuitable(info));
  }
  int fd = OpenOnce(path, O_CREAT);
  if (fd < 0) return Refuse(-1, error, errno == ELOOP ? kLinkReason : ErrorText(errno));
  // What was opened, not what the name showed a moment before.
  if (fstat(fd, &info) != 0) return Refuse(fd, error, ErrorText(errno));
  if (!Unsuitable(info).empty()) return Refuse(fd, error, Unsuitable(info));
  if (info.st_nlink > 1) {
    close(fd);
    if (unlink(path.c_str()) != 0) return Refuse(-1, error, ErrorText(errno));
    fd = OpenOnce(path, O_CREAT | O_EXCL);
    if (fd < 0) return Refuse(-1, error, ErrorText(errno));
  } else if (ftruncate(fd, 0) != 0) {
    return Refuse(fd, error, ErrorText(errno));
  }
  return Blocking(fd, error);
}

// A name with a NUL inside would reach the system cut short, naming another file.
bool HoldsNul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

std::string ReplaceRefusal(const std::string& path) {
  if (HoldsNul(path)) return ErrorText(EINVAL);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? std::string() : ErrorText(errno);
  if (!Unsuitable(info).empty()) return Unsuitable(info);
  // A report this user may not write stays as it is, as it did when reports were rewritten in
  // place; the open neither creates nor empties it.
  const int fd = OpenOnce(path, 0);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return errno == ELOOP ? kLinkReason : ErrorText(errno);
  }
  std::string why = fstat(fd, &info) != 0 ? ErrorText(errno) : Unsuitable(info);
  close(fd);
  return why;
}
}  // namespace

bool CreateFileSink(const std::string& path, std::unique_ptr<ByteSink>& sink, std::string& error) {
  if (HoldsNul(path)) {
    error = ErrorText(EINVAL);
    return false;
  }
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  sink = std::make_unique<FdSink>(fd, true);
  return true;
}

bool CreateNewFileSink(const std::string& path, std::unique_ptr<ByteSink>& sink,
                       std::string& error) {
  if (HoldsNul(path)) {
    error = ErrorText(EINVAL);
    return false;
  }
  // A file of that name is what a process of the same number left when it was killed.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = ErrorText(errno);
    return false;
  }
  int fd = OpenOnce(path, O_CREAT | O_EXCL);
  if (fd < 0) {
    error = errno == ELOOP ? kLinkReason : ErrorText(errno);
    return false;
  }
  fd = Blocking(fd, error);
  if (fd < 0) return false;
  sink = std::make_unique<FdSink>(fd, true);
  return true;
}

bool CanReplace(const std::string& path, std::string& error) {
  error = ReplaceRefusal(path);
  return error.empty();
}

std::unique_ptr<ByteSink> StandardOutputSink() {
  return std::make_unique<FdSink>(STDOUT_FILENO, false);
}

}  // namespace tarnwick::platform
