#pragma once
// The library scan's texture lookup: whether a texture's file is in the local texture folder, else
// in the global one. The scan changes nothing on disk, so the answers are kept by spelling: the
// local one while the local folder stays the same, the global one while the global folder does.
//
// One lookup serves one thread; the folders it asks come from a PresenceService that any number
// of lookups may share, so that each folder is listed once however many threads ask about it.
// The scan holds the folders of each file (the walk's thread, or a worker for its job) and passes
// them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/presence.h"
#include "scan/package_textures.h"
#include "scan/presence_answers.h"

namespace tarnwick {

class TextureLookup {
 public:
  struct Answer {
    bool Found = false;
    bool FirstMet = false;  // the spelling was new to this lookup
    // Not found, and a folder could not answer (platform::Presence::Unknown): the folder. Such an
    // answer is not kept: the next lookup asks again.
    const platform::PresenceFolder* UnknownIn = nullptr;
    // Missing, and a file of the same stem with another extension is in one of the folders.
    bool SameStem = false;
  };

  // How long answers are kept. For the run: a spelling met again in another area costs one probe
  // of a table that holds every spelling (about 80 bytes each), and FirstMet is first for the
  // run. For the area: the table is emptied whenever the local folder changes, so it holds one
  // area's spellings (a worker of a threaded scan then stays small), FirstMet is first since
  // then, and a single-threaded scan of the large benchmark tree takes some 8 % longer.
  enum class Keep { ForTheRun, ForTheArea };

  explicit TextureLookup(Keep keep = Keep::ForTheRun) : keep_(keep) {}

  // texture: the name as a model holds it. A name that is not a plain file name (IsPlainFileName)
  // is never looked up and counts as missing. The answers kept for the local folder are asked
  // anew whenever local is another folder than at the previous lookup (by Serial), and likewise
  // for the global folder. No allocation and no system call once a folder is listed and the
  // spelling is known.
  Answer Look(std::string_view texture, const platform::PresenceFolder& local,
              const platform::PresenceFolder& global);
  // The same for a glTF model's image, whose uri may name a file below the package's texture
  // folder (PackageTextures): found there first, then, for a plain file name, in the local and the
  // global folder. A uri that is not safe (IsSafeUri) is never looked up and counts as missing.
  Answer LookInPackage(std::string_view uri, PackageTextures& package,
                       const platform::PresenceFolder& local,
                       const platform::PresenceFolder& global);
  // For a missing texture whose answer said SameStem: the file of the same stem, as the host
  // spells it; empty when there is none.
  std::string SameStemFile(std::string_view texture, const platform::PresenceFolder& local,
                           const platform::PresenceFolder& global);
  // Frees what the lookup keeps.
  void Clear();

 private:
  // Starts new epochs when the folders differ from those of the previous lookup.
  void StartEpochsWhenFoldersChange(uint64_t localSerial, uint64_t globalSerial);
  // texture's host spelling into hostName_.
  void SetHostName(std::string_view texture);
  // The presence tests of a plain name in the local and the global folder, kept by epoch, and the
  // same-stem test of a missing one.
  void AskFolders(std::string_view texture, PresenceAnswer& state, Answer& answer,
                  const platform::PresenceFolder& local, const platform::PresenceFolder& global);
  Keep keep_ = Keep::ForTheRun;
  PresenceAnswers answers_;
  uint64_t localSerial_ = 0;  // serials start at 1
  uint64_t globalSerial_ = 0;
  uint32_t localEpoch_ = 0;
  uint32_t globalEpoch_ = 0;
  std::string hostName_;  // the texture's host file name, its memory reused
};

// A name that may be joined to a folder and looked up: not empty, not "." or "..", and holding
// no "\", "/" or ":", so it cannot lead the lookup out of the folder or to another drive.
bool IsPlainFileName(std::string_view name);

}  // namespace tarnwick
