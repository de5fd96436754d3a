#pragma once
// File access by handle, read-only.

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::platform {

enum class SeekOrigin { Begin, Current, End };

class InputFile {
 public:
  // Opens an existing regular file for reading into file. On Windows the file is opened with no
  // sharing. Anything that is not a regular file (folder, FIFO, socket, device) counts as not
  // openable, and the open never blocks. False when the file cannot be opened, with the host's
  // reason in error.
  static bool Open(const std::string& path, std::unique_ptr<InputFile>& file, std::string& error);
  // The same for a caller that needs no reason: null when the file cannot be opened.
  static std::unique_ptr<InputFile> Open(const std::string& path);

  virtual ~InputFile() = default;  // closes the handle

  // Bytes delivered: count, fewer at the end of the file, 0 once the end is reached, -1 on failure.
  // Bytes not delivered leave dst unchanged.
  virtual int64_t Read(void* dst, int64_t count) = 0;
  // The new position from the start of the file, or -1.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
};

}  // namespace tarnwick::platform
