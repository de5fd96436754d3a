#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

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

struct FolderLock::Handle {
  explicit Handle(int fd) : Fd(fd) {}
  ~Handle() { close(Fd); }  // the lock goes with the descriptor
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int Fd;
};

FolderLock::FolderLock(State state, std::unique_ptr<Handle> handle)
    : state_(state), handle_(std::move(handle)) {}
FolderLock::FolderLock(FolderLock&&) noexcept = default;
FolderLock& FolderLock::operator=(FolderLock&&) noexcept = default;
FolderLock::~FolderLock() = default;

FolderLock FolderLock::Take(const std::string& folder) {
  int fd;
  do {
    fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FolderLock(State::Unavailable, nullptr);
  auto handle = std::make_unique<Handle>(fd);
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return FolderLock(State::Held, std::move(handle));
  return FolderLock(errno == EWOULDBLOCK ? State::Busy : State::Unavailable, nullptr);
}

}  // namespace tarnwick::platform
