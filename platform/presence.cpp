/*
 * Keeps one live folder object per path text, remembered by weak pointers so that its holders
 * alone decide how long a listing lasts. The test by whole paths splits off the last part, holds
 * on to each folder it meets and asks that folder for the name.
 */
#include "platform/presence.h"

#include "platform/dir.h"

namespace tarnwick::platform {

std::shared_ptr<const PresenceFolder> PresenceService::Folder(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::weak_ptr<const PresenceFolder>& slot = folders_[path];
  if (std::shared_ptr<const PresenceFolder> held = slot.lock()) return held;
  auto made = std::make_shared<const PresenceFolder>(PresenceFolder::Key{}, path, ++serials_);
  slot = made;
  // Folders no one holds leave the map now and then, so that it grows with the folders held.
  if (folders_.size() >= sweepAt_) {
    std::erase_if(folders_, [](const auto& entry) { return entry.second.expired(); });
    // With 5 folders still held, the next sweep waits for 26 entries.
    sweepAt_ = 2 * folders_.size() + 16;
  }
  return made;
}

PresenceService::PresenceService() = default;
PresenceService::~PresenceService() = default;

PresenceTest::PresenceTest() = default;
PresenceTest::~PresenceTest() = default;

bool PresenceTest::FileExists(const std::string& path) {
  const std::string_view separators = kPathSeparator[0] == '/' ? "/" : "\\/";
  const size_t last = path.find_last_of(separators);
  // "a/b.bmp" gives the folder "a/" and the name "b.bmp"; without a separator the folder is empty,
  // the current one.
  const size_t nameAt = last == std::string::npos ? 0 : last + 1;
  const std::string folder = path.substr(0, nameAt);
  auto kept = kept_.find(folder);
  if (kept == kept_.end()) kept = kept_.emplace(folder, service_.Folder(folder)).first;
  return kept->second->HoldsFile(std::string_view(path).substr(nameAt));
}

}  // namespace tarnwick::platform
