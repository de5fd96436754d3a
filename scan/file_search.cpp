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

// Counts the SearchTree levels under way; the outermost starts a new walk, and its end (or an
// exception) stops the walk's read-ahead.
class TFileSearchObj::WalkLevel {
 public:
  explicit WalkLevel(TFileSearchObj& walk) : walk_(walk) {
    if (walk_.depth_++ == 0) walk_.entered_.clear();
  }
  ~WalkLevel() {
    if (--walk_.depth_ == 0) walk_.readAhead_.reset();
  }
  WalkLevel(const WalkLevel&) = delete;
  WalkLevel& operator=(const WalkLevel&) = delete;

 private:
  TFileSearchObj& walk_;
};

void TFileSearchObj::ReadAhead(unsigned threads, FolderReadAhead::Prepare prepare,
                               ThreadSource* source) {
  readAheadThreads_ = threads;
  readAheadSource_ = source;
  prepare_ = std::move(prepare);
}

void TFileSearchObj::SearchTree(const std::string& folder, const std::string& mask) {
  const WalkLevel level(*this);
  const bool outermost = depth_ == 1;
  if (outermost && readAheadThreads_ > 0) {
    readAhead_ = std::make_unique<FolderReadAhead>(folder, mask, readAheadThreads_, prepare_,
                                                   pseudo_.get(), pseudoLock_, readAheadSource_);
  }
  // The read-ahead lists for the walk's mask; a walk of another below it lists for itself.
  if (readAhead_ && mask == readAhead_->Mask()) {
    TakeAndWalk(folder, mask);
  } else {
    ListAndWalk(folder, mask);
  }
  if (outermost) WalkEnded();
}

void TFileSearchObj::ListAndWalk(const std::string& folder, const std::string& mask) {
  if (!Enters(folder, platform::IdentifyFolder(folder))) return;
  platform::FolderListing listing;
  std::string error;
  const bool listed = platform::ListFolder(folder, mask, listing, error);
  Walk(folder, mask, listing, listed, error);
}

void TFileSearchObj::TakeAndWalk(const std::string& folder, const std::string& mask) {
  // What is prepared for the folder lives while its files and subfolders are walked.
  FolderReadAhead::Folder taken = readAhead_->Take(folder);
  if (!Enters(folder, taken.Identity)) return;
  readAhead_->Entered(folder, taken);
  Walk(folder, mask, taken.Listing, taken.Listed, taken.Error);
}

void TFileSearchObj::Walk(const std::string& folder, const std::string& mask,
                          platform::FolderListing& listing, bool listed, const std::string& error) {
  if (!listed) FolderNotListed(folder, error);
  listed_.emplace(ListedFiles{folder, mask, std::move(listing.Files)});
  SearchDir(folder, mask);
  listed_.reset();  // an override may not have passed it on
  WalkSubfolders(folder, listing.Folders, mask);
}

void TFileSearchObj::WalkEnded() {}

void TFileSearchObj::FolderNotListed(const std::string&, const std::string&) {}

bool TFileSearchObj::Enters(const std::string& folder,
                            const std::optional<platform::FolderIdentity>& identity) {
  // A folder whose identity cannot be taken is still entered: it is most likely one that cannot
  // be enumerated either and so yields nothing, and should a chain of such folders lead around a
  // loop, the host's limits on path length and on links followed per path end it.
  if (!identity) return true;
  bool pseudo = false;
  if (pseudo_) {
    const std::lock_guard<std::mutex> held(pseudoLock_);
    pseudo = pseudo_->IsPseudoFolder(folder, *identity);
  }
  return !pseudo && entered_.insert(*identity).second;
}

void TFileSearchObj::WalkSubfolders(const std::string& folder,
                                    const std::vector<platform::DirEntry>& subfolders,
                                    const std::string& mask) {
  for (const platform::DirEntry& entry : subfolders) {
    if (IsEnterableFolder(entry)) SearchTree(folder + entry.Name + platform::kPathSeparator, mask);
  }
}

}  // namespace tarnwick
