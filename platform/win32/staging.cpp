#include <string>
#include <utility>

#include "platform/lock_text.h"
#include "platform/staging.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

// What the console control handler removes, and the lock that makes it wait for a Hold. The
// handler runs on a thread of its own and can reach nothing else, so this is the one piece of
// process-wide state: the paths are set and cleared under the lock.
SRWLOCK cleanupLock = SRWLOCK_INIT;
const std::vector<std::string>* cleanupPaths = nullptr;

// The handler keeps the lock: the process ends once the handlers after it have run, and nothing
// may put a file in place meanwhile.
BOOL WINAPI RemoveFilesAndEnd(DWORD) {
  AcquireSRWLockExclusive(&cleanupLock);
  if (cleanupPaths != nullptr) {
    // The files are open for writing, shared for deletion: they go when the process ends.
    for (const std::string& path : *cleanupPaths) DeleteFileA(path.c_str());
  }
  return FALSE;
}

constexpr const char* kLockName = "tarnwick.lock";

// Older headers lack the flag: security that cannot be carried over is no failure.
constexpr DWORD kIgnoreAclErrors = 0x00000004;  // REPLACEFILE_IGNORE_ACL_ERRORS

}  // namespace

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  error = win32::LastErrorText();
  return false;
}

void RemoveFile(const std::string& path) {
  DeleteFileA(path.c_str());
}

void StartWritingOut(const std::string&) {}

bool KeepAside(const std::string& name, const std::string& backup, std::string& error) {
  DeleteFileA(backup.c_str());
  if (CreateHardLinkA(backup.c_str(), name.c_str(), nullptr)) return true;
  // A file system without hard links (FAT): the file moves.
  return RenameOver(name, backup, error);
}

bool PlaceOver(const std::string& from, const std::string& to, const std::string&,
               std::string& error) {
  // ReplaceFileA gives from the attributes and security of the file it replaces; where it fails,
  // to is still there, and the rename that follows replaces it all the same.
  if (GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileA(to.c_str(), from.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | kIgnoreAclErrors, nullptr, nullptr)) {
    return true;
  }
  return RenameOver(from, to, error);
}

bool FolderTakesNoFiles(const std::string& folder) {
  std::string probe = folder.empty() || folder == "." ? std::string() : folder;
  if (!probe.empty() && probe.back() != '\\' && probe.back() != '/') probe += '\\';
  probe += "tarnwick." + ProcessTag() + ".probe";
  const HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

std::string ProcessTag() {
  return std::to_string(GetCurrentProcessId());
}

std::string CurrentFolder() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size it needs, with its NUL
  }
}

InterruptCleanup::InterruptCleanup(std::vector<std::string> paths) : paths_(std::move(paths)) {
  AcquireSRWLockExclusive(&cleanupLock);
  cleanupPaths = &paths_;
  ReleaseSRWLockExclusive(&cleanupLock);
  SetConsoleCtrlHandler(RemoveFilesAndEnd, TRUE);
}

InterruptCleanup::~InterruptCleanup() {
  SetConsoleCtrlHandler(RemoveFilesAndEnd, FALSE);
  AcquireSRWLockExclusive(&cleanupLock);
  cleanupPaths = nullptr;
  ReleaseSRWLockExclusive(&cleanupLock);
}

struct InterruptCleanup::Hold::State {
  State() { AcquireSRWLockExclusive(&cleanupLock); }
  ~State() { ReleaseSRWLockExclusive(&cleanupLock); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

InterruptCleanup::Hold::Hold() : state_(std::make_unique<State>()) {}
InterruptCleanup::Hold::~Hold() = default;

struct FolderLock::Handle {
  explicit Handle(HANDLE file) : File(file) {}
  ~Handle() { CloseHandle(File); }  // which deletes the file
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE File;
};

FolderLock::FolderLock(State state, std::string text, std::unique_ptr<Handle> handle)
    : state_(state), text_(std::move(text)), handle_(std::move(handle)) {}
FolderLock::FolderLock(FolderLock&&) noexcept = default;
FolderLock& FolderLock::operator=(FolderLock&&) noexcept = default;
FolderLock::~FolderLock() = default;

FolderLock FolderLock::Take(const std::string& folder) {
  const std::string shown = folder.empty() || folder == "." ? CurrentFolder() : folder;
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += kLockName;
  // No sharing: a second process's open fails while the first holds it. A file left by a process
  // that was ended before it could delete it is opened anew, so it never blocks.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    return FolderLock(State::Held, {}, std::make_unique<Handle>(file));
  }
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_SHARING_VIOLATION:
      return FolderLock(State::Busy, LockBusyText(shown), nullptr);
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return FolderLock(State::Unavailable, LockUnavailableText(shown, win32::ErrorText(error)),
                        nullptr);
    default:
      break;
  }
  const bool takesNoFiles = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
  return FolderLock(
      State::Refused,
      LockRefusedText(shown, std::string(kLockName) + ": " + win32::ErrorText(error), takesNoFiles),
      nullptr);
}

}  // namespace tarnwick::platform
