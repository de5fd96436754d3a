#include <algorithm>

#include "platform/textfile.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

// WriteFile takes a 32-bit count; larger writes are split.
constexpr size_t kMaxChunk = size_t{1} << 30;

// A file's handle, closed with the sink when owned; the standard output's is only written.
class FileSink : public ByteSink {
 public:
  FileSink(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  ~FileSink() override {
    if (owned_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool Write(const char* bytes, size_t count) override {
    if (handle_ == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    while (count > 0) {
      const auto chunk = static_cast<DWORD>(std::min(count, kMaxChunk));
      DWORD written = 0;
      if (!WriteFile(handle_, bytes, chunk, &written, nullptr)) return Fail(GetLastError());
      if (written == 0) return Fail(ERROR_WRITE_FAULT);
      bytes += written;
      count -= written;
    }
    return true;
  }

  bool Close() override {
    if (!owned_ || handle_ == INVALID_HANDLE_VALUE) return error_.empty();
    const bool closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed || Fail(GetLastError());
  }

  std::string Error() const override { return error_; }

 private:
  bool Fail(DWORD code) {
    error_ = win32::ErrorText(code);
    return false;
  }

  HANDLE handle_;
  bool owned_;
  std::string error_;
};

constexpr const char* kLinkReason = "it is a link (reparse point)";

HANDLE OpenForWriting(const std::string& path, DWORD disposition) {
  // The reparse-point flag opens a link itself, never what it leads to.
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

HANDLE Refuse(HANDLE handle, std::string& error, std::string why) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  error = std::move(why);
  return INVALID_HANDLE_VALUE;
}

// Creates or empties the regular file at path and opens it for writing; INVALID_HANDLE_VALUE
// with the reason in error otherwise. A report's name may be taken by anyone who can write to the
// folder: a link (reparse point) is never followed and a device never written, and a file with
// other names (a hard link) is replaced by a new one, so that no other file is rewritten.
HANDLE OpenRegularFile(const std::string& path, std::string& error) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return Refuse(INVALID_HANDLE_VALUE, error, kLinkReason);
  }
  HANDLE handle = OpenForWriting(path, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return Refuse(handle, error, win32::LastErrorText());
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    return Refuse(handle, error, "it is not a regular file");
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    return Refuse(handle, error, win32::LastErrorText());
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return Refuse(handle, error, kLinkReason);
  }
  if (info.nNumberOfLinks > 1) {
    CloseHandle(handle);
    if (!DeleteFileA(path.c_str())) {
      return Refuse(INVALID_HANDLE_VALUE, error, win32::LastErrorText());
    }
    handle = OpenForWriting(path, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) return Refuse(handle, error, win32::LastErrorText());
  } else if (!SetEndOfFile(handle)) {
    return Refuse(handle, error, win32::LastErrorText());
  }
  return handle;
}

std::string ReplaceRefusal(const std::string& path) {
  if (win32::HoldsNul(path)) return win32::ErrorText(ERROR_INVALID_NAME);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? std::string() : win32::ErrorText(code);
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kLinkReason;
  // A read-only file cannot be replaced (nor, by a user other than root under Wine, opened for
  // writing).
  if (attributes & FILE_ATTRIBUTE_READONLY) return win32::ErrorText(ERROR_ACCESS_DENIED);
  // Opened as a report was, for writing with reading shared, and for the deletion that replacing
  // it takes: a file another program holds open, or one that is read-only, is refused here.
  HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? std::string() : win32::ErrorText(code);
  }
  std::string why;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    why = "it is not a regular file";
  } else if (!GetFileInformationByHandle(handle, &info)) {
    why = win32::LastErrorText();
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    why = kLinkReason;
  }
  CloseHandle(handle);
  return why;
}
}  // namespace

bool CreateFileSink(const std::string& path, std::unique_ptr<ByteSink>& sink, std::string& error) {
  if (win32::HoldsNul(path)) {
    error = win32::ErrorText(ERROR_INVALID_NAME);
    return false;
  }
  HANDLE handle = OpenRegularFile(path, error);
  if (handle == INVALID_HANDLE_VALUE) return false;
  sink = std::make_unique<FileSink>(handle, true);
  return true;
}

bool CreateNewFileSink(const std::string& path, std::unique_ptr<ByteSink>& sink,
                       std::string& error) {
  if (win32::HoldsNul(path)) {
    error = win32::ErrorText(ERROR_INVALID_NAME);
    return false;
  }
  // A file of that name is what a process of the same number left when it was ended.
  if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    error = win32::LastErrorText();
    return false;
  }
  // Shared for deletion, so that a console control handler can remove it while it is open.
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = win32::LastErrorText();
    return false;
  }
  sink = std::make_unique<FileSink>(handle, true);
  return true;
}

bool CanReplace(const std::string& path, std::string& error) {
  error = ReplaceRefusal(path);
  return error.empty();
}

// Unbuffered through the standard output's handle, like the console lines, so that their bytes
// keep their order; a failed write is reported with the system's text.
std::unique_ptr<ByteSink> StandardOutputSink() {
  return std::make_unique<FileSink>(GetStdHandle(STD_OUTPUT_HANDLE), false);
}

}  // namespace tarnwick::platform
