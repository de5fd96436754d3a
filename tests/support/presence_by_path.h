#pragma once
// The presence test by whole paths, for one thread: every folder asked about is kept for the life
// of the object. The scan asks folders (platform::PresenceService); this is the tests' door to the
// same answers.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dir.h"
#include "platform/presence.h"

namespace tarnwick::test_support {

class PresenceTest {
 public:
  // What the folder part answers for the last part.
  platform::Presence Holds(const std::string& path) {
    const std::string_view separators = platform::kPathSeparator[0] == '/' ? "/" : "\\/";
    const size_t last = path.find_last_of(separators);
    const size_t nameAt = last == std::string::npos ? 0 : last + 1;
    const std::string folder = path.substr(0, nameAt);
    auto kept = kept_.find(folder);
    if (kept == kept_.end()) kept = kept_.emplace(folder, service_.Folder(folder)).first;
    return kept->second->Holds(std::string_view(path).substr(nameAt));
  }
  // True when path names an existing file that is not a folder.
  bool FileExists(const std::string& path) { return Holds(path) == platform::Presence::Present; }

 private:
  platform::PresenceService service_;
  std::unordered_map<std::string, std::shared_ptr<const platform::PresenceFolder>> kept_;
};

}  // namespace tarnwick::test_support
