#pragma once
// The texts of a folder lock that is not held (FolderLock::Text), the same on every host, and the
// advice for a current folder that takes no files.

#include <string>
#include <string_view>

namespace tarnwick::platform {

inline constexpr std::string_view kWritableFolderAdvice =
    "run tarnwick from a folder you can write to (the reports are written to the current folder)";

inline std::string LockBusyText(const std::string& folder) {
  return "another scan is writing its reports in " + folder + "; try again when it has ended";
}

// A line of its own on standard error: the run goes on.
inline std::string LockUnavailableText(const std::string& folder, const std::string& why) {
  return " " + folder + " cannot be locked (" + why +
         "): the reports are written without the lock that keeps two scans there apart.";
}

inline std::string LockRefusedText(const std::string& folder, const std::string& why,
                                   bool folderTakesNoFiles) {
  std::string text = "cannot lock " + folder + " for the reports: " + why;
  if (folderTakesNoFiles) text += "; " + std::string(kWritableFolderAdvice);
  return text;
}

}  // namespace tarnwick::platform
