#pragma once
// A file of the walk as the walk hands it to the workers: its place in the walk, its path and the
// texture folders it is looked up in. A folder of the walk that could not be listed travels the
// same way, so the summary counts it in its turn.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/presence.h"

namespace tarnwick {

struct FileJob {
  uint64_t Number = 0;  // its place in the walk, from 0
  std::string Path;
  // For a folder of the walk that could not be listed: the host's reason. Empty for a file.
  std::string NotListed;
  // The file's local and global texture folders. A job holds them until its block is made, so a
  // folder's listing lives while a file of its area may still be asked about.
  std::shared_ptr<const platform::PresenceFolder> Local;
  std::shared_ptr<const platform::PresenceFolder> Global;
};

}  // namespace tarnwick
