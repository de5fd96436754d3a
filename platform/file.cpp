/*
 * Wraps the three-argument Open, so both share one opening path; error is discarded.
 */
#include "platform/file.h"

namespace tarnwick::platform {

std::unique_ptr<InputFile> InputFile::Open(const std::string& path) {
  std::unique_ptr<InputFile> file;
  std::string error;
  Open(path, file, error);
  return file;
}

}  // namespace tarnwick::platform
