/*
 * Opens a regular disk file for reading and hands it out as a stream of 64-bit reads and seeks
 * over one Win32 handle. Open turns down unsuitable paths with a reason, and only then wraps the
 * handle in the reader. Reads and seeks share the handle's file position, so each read starts
 * where the last call left it.
 */
#include <algorithm>

#include "platform/file.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

// ReadFile takes a 32-bit count; larger reads are split.
constexpr int64_t kMaxChunk = 1 << 30;

// Owns the handle and closes it once, hence no copying.
class Win32InputFile : public InputFile {
 public:
  explicit Win32InputFile(HANDLE handle) : handle_(handle) {}
  ~Win32InputFile() override { CloseHandle(handle_); }
  Win32InputFile(const Win32InputFile&) = delete;
  Win32InputFile& operator=(const Win32InputFile&) = delete;

  // Returns less than count only at the end of the file. A failure gives -1 even when earlier
  // chunks were delivered, and the position has then already moved past them.
  int64_t Read(void* dst, int64_t count) override {
    if (count < 0) return -1;
    auto* out = static_cast<char*>(dst);
    int64_t delivered = 0;
    while (delivered < count) {
      // A count of 2.5 GiB goes out as chunks of 1, 1 and 0.5 GiB.
      const auto chunk = static_cast<DWORD>(std::min(count - delivered, kMaxChunk));
      DWORD got = 0;
      if (!ReadFile(handle_, out + delivered, chunk, &got, nullptr)) return -1;
      if (got == 0) break;  // end of file
      delivered += got;
    }
    return delivered;
  }

  // Returns the new position counted from the start of the file, whatever the origin, or -1.
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(handle_, distance, &position, MoveMethod(origin))) return -1;
    return position.QuadPart;
  }

 private:
  static DWORD MoveMethod(SeekOrigin origin) {
    switch (origin) {
      case SeekOrigin::Current:
        return FILE_CURRENT;
      case SeekOrigin::End:
        return FILE_END;
      case SeekOrigin::Begin:
        break;
    }
    return FILE_BEGIN;
  }

  HANDLE handle_;
};

}  // namespace

// Sets file only on success and error only on failure; the other keeps its old value.
bool InputFile::Open(const std::string& path, std::unique_ptr<InputFile>& file,
                     std::string& error) {
  if (win32::HoldsNul(path)) {
    error = win32::ErrorText(ERROR_INVALID_NAME);
    return false;
  }
  // A folder (or a path that is no file at all) is refused before any open is tried.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = win32::LastErrorText();
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    error = "it is a folder";
    return false;
  }
  // Share mode 0: the open fails while another program has the file open for reading or writing.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = win32::LastErrorText();
    return false;
  }
  // Devices, pipes and consoles are not files to read.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // No reader owns the handle yet, so it is closed here.
    CloseHandle(handle);
    error = "not a regular file";
    return false;
  }
  file = std::make_unique<Win32InputFile>(handle);
  return true;
}

}  // namespace tarnwick::platform
