#pragma once
// The presence test for texture files: a file that exists and is not a folder.

#include <memory>
#include <string>

namespace tarnwick::platform {

class PresenceTest {
 public:
  PresenceTest();
  ~PresenceTest();
  PresenceTest(const PresenceTest&) = delete;
  PresenceTest& operator=(const PresenceTest&) = delete;

  // True when path names an existing file that is not a folder. On Windows a query of the file's
  // last-write time. On POSIX names match without regard to letter case as Windows matches them
  // (name_case.h), in the file name and in each folder name of the path; a folder's listing is
  // read once and kept for the life of this object, and so is the current folder that relative
  // paths start from. A path that cannot be examined counts as absent.
  bool FileExists(const std::string& path);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace tarnwick::platform
