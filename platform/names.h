#pragma once
// Names between the BGL files and reports (Windows-1252, as Windows' ANSI calls take them) and the
// host's file system (POSIX: UTF-8).

#include <string>
#include <string_view>

namespace tarnwick::platform {

// A file name from a BGL file as the host's file calls take it. Windows: as it is. POSIX: in
// UTF-8, with trailing dots and spaces dropped as Windows drops them from the last part of a
// path ("t.dds." and "t.dds " name t.dds).
void AppendHostFileName(std::string& out, std::string_view ansiName);
inline std::string HostFileName(std::string_view ansiName) {
  std::string name;
  AppendHostFileName(name, ansiName);
  return name;
}

// A host path as the reports show it. Windows: as it is. POSIX: in Windows-1252, as Windows would
// show it; a character the code page lacks is "?".
std::string ReportPath(std::string_view hostPath);

}  // namespace tarnwick::platform
