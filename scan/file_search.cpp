#include "scan/file_search.h"

#include <memory>
#include <optional>

namespace tarnwick {

namespace {

// Every entry that is not a folder, hidden and system files included.
constexpr uint32_t kFileMask = platform::AttrReadOnly | platform::AttrHidden |
                               platform::AttrSystem | platform::AttrVolume | platform::AttrArchive;
// Folders and ordinary files, but nothing hidden or system.
constexpr uint32_t kFolderMask = platform::AttrDirectory;

bool IsEnterableFolder(const platform::DirEntry& entry) {
  return (entry.Attributes & platform::AttrDirectory) != 0 && !entry.Name.empty() &&
         entry.Name.front() != '.';
}

}  // namespace

std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != platform::kPathSeparator[0]) {
    folder += platform::kPathSeparator;
  }
  return folder;
}

void TFileSearchObj::SearchDir(const std::string& folder, const std::string& mask) {
  std::unique_ptr<platform::DirEnumeration> files =
      platform::DirEnumeration::Open(folder + mask, kFileMask);
  if (files == nullptr) return;
  platform::DirEntry entry;
  while (files->Next(entry)) FoundFile(folder, entry.Name);
}

// Counts the SearchTree levels under way; the outermost starts a new walk.
class TFileSearchObj::WalkLevel {
 public:
  explicit WalkLevel(TFileSearchObj& walk) : walk_(walk) {
    if (walk_.depth_++ == 0) walk_.entered_.clear();
  }
  ~WalkLevel() { --walk_.depth_; }
  WalkLevel(const WalkLevel&) = delete;
  WalkLevel& operator=(const WalkLevel&) = delete;

 private:
  TFileSearchObj& walk_;
};

void TFileSearchObj::SearchTree(const std::string& folder, const std::string& mask) {
  const WalkLevel level(*this);
  if (!Enters(folder)) return;
  SearchDir(folder, mask);
  WalkSubfolders(folder, mask);
}

bool TFileSearchObj::Enters(const std::string& folder) {
  // A folder whose identity cannot be taken is still entered: it is most likely one that cannot
  // be enumerated either and so yields nothing, and should a chain of such folders lead around a
  // loop, the host's limits on path length and on links followed per path end it.
  const std::optional<platform::FolderIdentity> identity = platform::IdentifyFolder(folder);
  if (!identity) return true;
  return !pseudo_.Holds(folder, *identity) && entered_.insert(*identity).second;
}

void TFileSearchObj::WalkSubfolders(const std::string& folder, const std::string& mask) {
  std::unique_ptr<platform::DirEnumeration> entries =
      platform::DirEnumeration::Open(folder + "*.*", kFolderMask);
  if (entries == nullptr) return;
  platform::DirEntry entry;
  while (entries->Next(entry)) {
    if (IsEnterableFolder(entry)) SearchTree(folder + entry.Name + platform::kPathSeparator, mask);
  }
}

}  // namespace tarnwick
