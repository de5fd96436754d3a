/*
 * Converts names between Windows-1252 and UTF-8, trimming only on the way to the host.
 */
#include "platform/names.h"

#include "platform/utf8.h"

namespace tarnwick::platform {

void AppendHostFileName(std::string& out, std::string_view ansiName) {
  // Only the view shrinks, so text already in out keeps its dots; a name such as ".." is left
  // empty.
  while (!ansiName.empty() && (ansiName.back() == '.' || ansiName.back() == ' ')) {
    ansiName.remove_suffix(1);
  }
  AppendUtf8FromCp1252(out, ansiName);
}

std::string ReportPath(std::string_view hostPath) {
  return Cp1252FromUtf8(hostPath);
}

}  // namespace tarnwick::platform
