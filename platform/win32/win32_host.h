#pragma once
// The Windows headers, trimmed, and the helpers the Win32 backend shares.

#include <windows.h>

#include <string>
#include <string_view>

namespace tarnwick::platform::win32 {

// The system's message for an error code, without the trailing line end; "error N" when the
// system has no text for it.
std::string ErrorText(DWORD code);

// A name with a NUL inside would reach the system cut short, naming something else: it names
// nothing.
inline bool HoldsNul(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
}

// The message for GetLastError().
inline std::string LastErrorText() {
  return ErrorText(GetLastError());
}

}  // namespace tarnwick::platform::win32
