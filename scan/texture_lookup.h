#pragma once
// The library scan's texture lookup: whether a texture's file is in the local texture folder, else
// in the global one. The scan changes nothing on disk, so the answers are kept for the run, by
// spelling: the local one while the local folder stays the same, the global one while the global
// folder does.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/presence.h"
#include "scan/presence_answers.h"

namespace tarnwick {

class TextureLookup {
 public:
  struct Answer {
    bool Found = false;
    bool FirstMet = false;  // the spelling was new to the lookup
  };

  // texture: the name as a model holds it. The folders end in the host separator; an empty local
  // folder stands for the current folder. A name that is not a plain file name (IsPlainFileName)
  // is never looked up and counts as missing.
  Answer Look(std::string_view texture, const std::string& localFolder,
              const std::string& globalFolder);
  // Frees what the lookup keeps.
  void Clear();

 private:
  // Starts new epochs when the folders differ from those of the previous lookup.
  void Follow(const std::string& localFolder, const std::string& globalFolder);
  // folder + the texture's host file name, in a buffer kept for the next lookup.
  const std::string& LookupPath(const std::string& folder, std::string_view texture);

  platform::PresenceTest presence_;
  PresenceAnswers answers_;
  std::string localFolderSeen_;
  std::string globalFolderSeen_;
  uint32_t localEpoch_ = 0;
  uint32_t globalEpoch_ = 0;
  std::string lookupPath_;
};

// A name that may be joined to a folder and looked up: not empty, not "." or "..", and holding
// no "\", "/" or ":", so it cannot lead the lookup out of the folder or to another drive.
bool IsPlainFileName(std::string_view name);

}  // namespace tarnwick
