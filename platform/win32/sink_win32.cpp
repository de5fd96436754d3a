/*
 * Supplies two byte sinks: one owns a Win32 file handle and writes through WriteFile, the other
 * passes its bytes to the C runtime's stdout. CreateFileSink opens the file and hands the handle
 * over, so a file sink starts out open. In both, Write and Close answer false on failure and keep
 * the reason for Error. After Close a file sink refuses further bytes.
 */
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/textfile.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

// WriteFile takes a 32-bit count; larger writes are split.
constexpr size_t kMaxChunk = size_t{1} << 30;

class FileSink : public ByteSink {
 public:
  explicit FileSink(HANDLE handle) : handle_(handle) {}
  ~FileSink() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool Write(const char* bytes, size_t count) override {
    if (handle_ == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    // WriteFile may take less than it was given, so pointer and count advance by what was written.
    // A count of 3 GiB needs at least three calls; a count of 0 makes none and succeeds.
    while (count > 0) {
      const auto chunk = static_cast<DWORD>(std::min(count, kMaxChunk));
      DWORD written = 0;
      if (!WriteFile(handle_, bytes, chunk, &written, nullptr)) return Fail(GetLastError());
      // Success with nothing written would repeat the same call forever, so it counts as an error.
      if (written == 0) return Fail(ERROR_WRITE_FAULT);
      bytes += written;
      count -= written;
    }
    return true;
  }

  bool Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return error_.empty();
    const bool closed = CloseHandle(handle_);
    // Cleared even when CloseHandle failed, so that the destructor does not close the handle a
    // second time.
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
  std::string error_;
};

// The standard output stream through the C runtime, so that its bytes keep their order with
// everything else written there; binary mode keeps "\r\n" as given.
class StandardOutput : public ByteSink {
 public:
  StandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

  bool Write(const char* bytes, size_t count) override {
    if (std::fwrite(bytes, 1, count, stdout) == count) return true;
    return Fail();
  }
  // Flushing brings out errors of bytes still buffered; stdout itself stays open.
  bool Close() override { return std::fflush(stdout) == 0 || Fail(); }
  std::string Error() const override { return error_; }

 private:
  bool Fail() {
    error_ = std::strerror(errno);
    return false;
  }

  std::string error_;
};

}  // namespace

std::unique_ptr<ByteSink> CreateFileSink(const std::string& path, std::string& error) {
  // c_str() would end at the inner NUL, and CREATE_ALWAYS would then empty the file of the shorter
  // name.
  if (win32::HoldsNul(path)) {
    error = win32::ErrorText(ERROR_INVALID_NAME);
    return nullptr;
  }
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = win32::LastErrorText();
    return nullptr;
  }
  return std::make_unique<FileSink>(handle);
}

std::unique_ptr<ByteSink> StandardOutputSink() {
  return std::make_unique<StandardOutput>();
}

}  // namespace tarnwick::platform
