#include <algorithm>

#include "platform/console.h"
#include "platform/console_stream.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

// WriteFile takes a 32-bit count; larger writes are split.
constexpr size_t kMaxChunk = size_t{1} << 30;

}  // namespace

void PrepareStandardStreams() {
  const struct {
    DWORD stream;
    DWORD access;
  } streams[] = {{STD_INPUT_HANDLE, GENERIC_READ},
                 {STD_OUTPUT_HANDLE, GENERIC_WRITE},
                 {STD_ERROR_HANDLE, GENERIC_WRITE}};
  for (const auto& [stream, access] : streams) {
    const HANDLE handle = GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    // Open for the rest of the run.
    const HANDLE null = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(stream, null);
  }
}

// In order with the standard output sink too, which writes through the same handle.
void WriteStandardStream(StandardStream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  while (!text.empty()) {
    const auto chunk = static_cast<DWORD>(std::min(text.size(), kMaxChunk));
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

}  // namespace tarnwick::platform
