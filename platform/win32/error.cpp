/*
 * Turns a Windows error code into the system's message without its trailing line end, or into
 * "error" and the number when no message is found.
 */
#include <array>

#include "platform/win32/win32_host.h"

namespace tarnwick::platform::win32 {

std::string ErrorText(DWORD code) {
  std::array<char, 512> buffer{};
  // Inserts such as "%1" stay as they are, since no arguments are passed to fill them.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                      buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  std::string text(buffer.data(), length);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

}  // namespace tarnwick::platform::win32
