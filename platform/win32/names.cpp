#include "platform/names.h"

namespace tarnwick::platform {

// The ANSI calls take and give Windows-1252 names, and the system itself drops trailing dots and
// spaces.
void AppendHostFileName(std::string& out, std::string_view ansiName) {
  out.append(ansiName);
}

std::string ReportPath(std::string_view hostPath) {
  return std::string(hostPath);
}

}  // namespace tarnwick::platform
