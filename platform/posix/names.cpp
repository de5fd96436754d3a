#include "platform/names.h"

#include "platform/utf8.h"

namespace tarnwick::platform {

std::string HostFileName(std::string_view ansiName) {
  while (!ansiName.empty() && (ansiName.back() == '.' || ansiName.back() == ' ')) {
    ansiName.remove_suffix(1);
  }
  return Utf8FromCp1252(ansiName);
}

std::string ReportPath(std::string_view hostPath) {
  return Cp1252FromUtf8(hostPath);
}

}  // namespace tarnwick::platform
