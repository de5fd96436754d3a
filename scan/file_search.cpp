#include "scan/file_search.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

bool IsEnterableFolder(const platform::DirEntry& entry) {
  return !entry.Name.empty() && entry.Name.front() != '.';
}

}  // namespace

TFileSearchObj::TFileSearchObj(bool passOverPseudoFolders)
    : pseudo_(passOverPseudoFolders ? std::make_unique<platform::PseudoFolders>() : nullptr) {}

std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != platform::kPathSeparator[0]) {
    folder += platform::kPathSeparator;
  }
  return folder;
}

void TFileSearchObj::SearchDir(const std::string& folder, const std::string& mask) {
  // The walk lists each folder once and hands its files over; any other caller lists them here.
  std::vector<platform::DirEntry> files;
  if (listed_ && listed_->Folder == folder && listed_->Mask == mask) {
    files = std::move(listed_->Files);
    listed_.reset();
  } else {
    platform::FolderListing listing;
    std::string error;
    platform::ListFolder(folder, mask, listing, error);
    files = std::move(listing.Files);
  }
  for (const platform::DirEntry& entry : files) FoundFile(folder, entry.Name);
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
  const bool outermost = depth_ == 1;
  if (Enters(folder)) {
    platform::FolderListing listing;
    if (std::string error; !platform::ListFolder(folder, mask, listing, error)) {
      FolderNotListed(folder, error);
    }
    listed_.emplace(ListedFiles{folder, mask, std::move(listing.Files)});
    SearchDir(folder, mask);
    listed_.reset();  // an override may not have passed it on
    WalkSubfolders(folder, listing.Folders, mask);
  }
  if (outermost) WalkEnded();
}

void TFileSearchObj::WalkEnded() {}

void TFileSearchObj::FolderNotListed(const std::string&, const std::string&) {}

bool TFileSearchObj::Enters(const std::string& folder) {
  // A folder whose identity cannot be taken is still entered: it is most likely one that cannot
  // be enumerated either and so yields nothing, and should a chain of such folders lead around a
  // loop, the host's limits on path length and on links followed per path end it.
  const std::optional<platform::FolderIdentity> identity = platform::IdentifyFolder(folder);
  if (!identity) return true;
  if (pseudo_ && pseudo_->IsPseudoFolder(folder, *identity)) return false;
  return entered_.insert(*identity).second;
}

void TFileSearchObj::WalkSubfolders(const std::string& folder,
                                    const std::vector<platform::DirEntry>& subfolders,
                                    const std::string& mask) {
  for (const platform::DirEntry& entry : subfolders) {
    if (IsEnterableFolder(entry)) SearchTree(folder + entry.Name + platform::kPathSeparator, mask);
  }
}

}  // namespace tarnwick
