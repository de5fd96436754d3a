#include "platform/presence.h"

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

}  // namespace tarnwick::platform
