#include "scan/file_search.h"

#include <algorithm>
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

// Pops the folder pushed on entry, also when the walk is left by an exception.
class PathLevel {
 public:
  explicit PathLevel(std::vector<platform::FolderIdentity>* path) : path_(path) {}
  PathLevel(const PathLevel&) = delete;
  PathLevel& operator=(const PathLevel&) = delete;
  ~PathLevel() {
    if (path_ != nullptr) path_->pop_back();
  }

 private:
  std::vector<platform::FolderIdentity>* path_;
};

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

void TFileSearchObj::SearchTree(const std::string& folder, const std::string& mask) {
  // A folder whose identity cannot be taken is still entered: it is most likely one that cannot
  // be enumerated either and so yields nothing, and should a chain of such folders lead around a
  // loop, the host's limits on path length and on links followed per path end it.
  const std::optional<platform::FolderIdentity> identity = platform::IdentifyFolder(folder);
  if (identity && OnCurrentPath(*identity)) return;
  if (identity) currentPath_.push_back(*identity);
  const PathLevel level(identity ? &currentPath_ : nullptr);

  SearchDir(folder, mask);
  WalkSubfolders(folder, mask);
}

bool TFileSearchObj::OnCurrentPath(const platform::FolderIdentity& identity) const {
  return std::find(currentPath_.begin(), currentPath_.end(), identity) != currentPath_.end();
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
