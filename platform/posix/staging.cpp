#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/lock_text.h"
#include "platform/staging.h"

namespace tarnwick::platform {

namespace {

constexpr std::array<int, 6> kInterrupts = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGXFSZ};
constexpr size_t kMostFiles = 8;

// What the signal handler removes. A handler can reach nothing else, so this is the one piece of
// process-wide state: written only while the interrupts are blocked, read only by the handler.
struct CleanupFiles {
  std::array<const char*, kMostFiles> paths;
  volatile sig_atomic_t count;
};
CleanupFiles cleanupFiles{};
std::array<struct sigaction, kInterrupts.size()> previousActions{};
std::array<bool, kInterrupts.size()> installed{};

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

// Only calls that are safe in a signal handler. SA_RESETHAND has put the default action back;
// the signal raised again is blocked while the handler runs and ends the process when it returns.
void RemoveFilesAndEnd(int signal) {
  const int saved = errno;
  for (sig_atomic_t i = 0; i < cleanupFiles.count; ++i) unlink(cleanupFiles.paths[i]);
  raise(signal);
  errno = saved;
}

// Blocks the interrupts of this thread while it lives.
class Blocked {
 public:
  Blocked() {
    const sigset_t set = InterruptSet();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~Blocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

void RemoveFile(const std::string& path) {
  unlink(path.c_str());
}

void StartWritingOut(const std::string& path) {
#ifdef __linux__
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  close(fd);
#else
  (void)path;
#endif
}

bool KeepAside(const std::string& name, const std::string& backup, std::string& error) {
  unlink(backup.c_str());
  if (link(name.c_str(), backup.c_str()) == 0) return true;
  // A file system without hard links, or a file this user may not link: the file moves.
  const int linkError = errno;
  if (linkError != EPERM && linkError != EXDEV && linkError != EMLINK && linkError != ENOTSUP &&
      linkError != EOPNOTSUPP && linkError != ENOSYS) {
    error = std::strerror(linkError);
    return false;
  }
  return RenameOver(name, backup, error);
}

bool PlaceOver(const std::string& from, const std::string& to, const std::string& like,
               std::string& error) {
  struct stat earlier;
  if (!like.empty() && stat(like.c_str(), &earlier) == 0) {
    // The owner first, as a change of owner may clear mode bits. What the host does not let
    // this process set stays as a new file has it.
    (void)!chown(from.c_str(), geteuid() == 0 ? earlier.st_uid : static_cast<uid_t>(-1),
                 earlier.st_gid);
    (void)!chmod(from.c_str(), earlier.st_mode & 0777);
  }
  return RenameOver(from, to, error);
}

bool FolderTakesNoFiles(const std::string& folder) {
  if (access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0) return false;
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

std::string ProcessTag() {
  return std::to_string(getpid());
}

std::string CurrentFolder() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return path;
}

InterruptCleanup::InterruptCleanup(std::vector<std::string> paths) : paths_(std::move(paths)) {
  const Blocked blocked;
  cleanupFiles.count = 0;
  for (size_t i = 0; i < paths_.size() && i < kMostFiles; ++i) {
    cleanupFiles.paths[i] = paths_[i].c_str();
    cleanupFiles.count = static_cast<sig_atomic_t>(i + 1);
  }
  struct sigaction action {};
  action.sa_handler = RemoveFilesAndEnd;
  action.sa_mask = InterruptSet();  // one handler at a time
  action.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < kInterrupts.size(); ++i) {
    // An interrupt the process was started to ignore (nohup, a background job) stays ignored.
    struct sigaction current {};
    installed[i] = sigaction(kInterrupts[i], nullptr, &current) == 0 &&
                   current.sa_handler == SIG_DFL &&
                   sigaction(kInterrupts[i], &action, &previousActions[i]) == 0;
  }
}

InterruptCleanup::~InterruptCleanup() {
  const Blocked blocked;
  for (size_t i = 0; i < kInterrupts.size(); ++i) {
    if (installed[i]) sigaction(kInterrupts[i], &previousActions[i], nullptr);
    installed[i] = false;
  }
  cleanupFiles.count = 0;
}

struct InterruptCleanup::Hold::State {
  Blocked blocked;
};

InterruptCleanup::Hold::Hold() : state_(std::make_unique<State>()) {}
InterruptCleanup::Hold::~Hold() = default;

namespace {

constexpr const char* kLockName = "tarnwick.lock";

// flock's answers that mean the host has no locks there, whichever way they are asked for.
bool CannotLock(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
}

// Errors of a create that say the folder takes no files.
bool TakesNoFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

int LockNow(int fd) {
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked;
}

std::string ShownFolder(const std::string& folder) {
  return folder.empty() || folder == "." ? CurrentFolder() : folder;
}

std::string LockFilePath(const std::string& folder) {
  if (folder.empty()) return kLockName;
  return folder.back() == '/' ? folder + kLockName : folder + "/" + kLockName;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

struct FolderLock::Handle {
  Handle() = default;
  // The lock file goes while it is still locked: a run that opens it after it is gone finds no
  // file at the name, or another, and tries again.
  ~Handle() {
    if (FileFd >= 0) {
      unlink(FilePath.c_str());
      close(FileFd);
    }
    if (FolderFd >= 0) close(FolderFd);  // the lock goes with the descriptor
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int FolderFd = -1;
  int FileFd = -1;
  std::string FilePath;
};

FolderLock::FolderLock(State state, std::string text, std::unique_ptr<Handle> handle)
    : state_(state), text_(std::move(text)), handle_(std::move(handle)) {}
FolderLock::FolderLock(FolderLock&&) noexcept = default;
FolderLock& FolderLock::operator=(FolderLock&&) noexcept = default;
FolderLock::~FolderLock() = default;

namespace {

enum class FileLock { Held, Absent, Busy, Unavailable, Refused };

// What a lock file is after its open failed with error.
std::string LockFileError(int error) {
  return std::string(kLockName) + ": " +
         (error == ELOOP ? std::string("it is a symbolic link") : std::strerror(error));
}

// Locks the lock file of folder (at path), made where create is set, else taken only when it is
// there; fd: the locked file's descriptor. why: the reason of Unavailable and Refused.
FileLock LockTheLockFile(const std::string& path, bool create, int& fd, std::string& why,
                         bool& takesNoFiles) {
  const int flags =
      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0);
  // A holder removes the file as it ends: a run that locked the file just removed tries again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int opened;
    do {
      opened = open(path.c_str(), flags, 0644);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
      if (!create && errno == ENOENT) return FileLock::Absent;
      takesNoFiles = create && TakesNoFiles(errno);
      why = LockFileError(errno);
      return FileLock::Refused;
    }
    struct stat info;
    if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(opened);
      why = std::string(kLockName) + ": it is not a regular file";
      return FileLock::Refused;
    }
    if (LockNow(opened) != 0) {
      const int error = errno;
      close(opened);
      if (error == EWOULDBLOCK) return FileLock::Busy;
      why = std::strerror(error);
      return CannotLock(error) ? FileLock::Unavailable : FileLock::Refused;
    }
    struct stat named;
    const bool stillThere = lstat(path.c_str(), &named) == 0;
    if (stillThere && SameFile(info, named)) {
      fd = opened;
      return FileLock::Held;
    }
    close(opened);
    if (!stillThere && !create) return FileLock::Absent;
  }
  why = std::string(kLockName) + ": it keeps being replaced";
  return FileLock::Refused;
}

}  // namespace

FolderLock FolderLock::Take(const std::string& folder) {
  const std::string shown = ShownFolder(folder);
  auto handle = std::make_unique<Handle>();
  do {
    handle->FolderFd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (handle->FolderFd < 0 && errno == EINTR);
  bool folderLocked = false;
  if (handle->FolderFd >= 0) {
    if (LockNow(handle->FolderFd) == 0) {
      folderLocked = true;
    } else {
      const int error = errno;
      if (error == EWOULDBLOCK) return FolderLock(State::Busy, LockBusyText(shown), nullptr);
      if (CannotLock(error)) {
        return FolderLock(State::Unavailable, LockUnavailableText(shown, std::strerror(error)),
                          nullptr);
      }
    }
  }
  if (!folderLocked && handle->FolderFd >= 0) {
    close(handle->FolderFd);
    handle->FolderFd = -1;
  }
  // The folder's own lock leaves no file; a lock file that is there is another run's, or one a
  // killed run left, which is taken over.
  std::string why;
  bool takesNoFiles = false;
  handle->FilePath = LockFilePath(folder);
  switch (LockTheLockFile(handle->FilePath, !folderLocked, handle->FileFd, why, takesNoFiles)) {
    case FileLock::Held:
    case FileLock::Absent:
      return FolderLock(State::Held, {}, std::move(handle));
    case FileLock::Busy:
      return FolderLock(State::Busy, LockBusyText(shown), nullptr);
    case FileLock::Unavailable:
      return FolderLock(State::Unavailable, LockUnavailableText(shown, why), nullptr);
    case FileLock::Refused:
      break;
  }
  return FolderLock(State::Refused, LockRefusedText(shown, why, takesNoFiles), nullptr);
}

}  // namespace tarnwick::platform
