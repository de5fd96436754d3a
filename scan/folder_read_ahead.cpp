#include "scan/folder_read_ahead.h"

#include <new>
#include <system_error>
#include <utility>

namespace tarnwick {

namespace {
// The folders read and not yet taken by the walk: enough to keep the threads ahead of it over an
// area's folders, few enough that what they hold stays small.
constexpr size_t kWindow = 64;

bool IsEnterableFolder(const platform::DirEntry& entry) {
  return !entry.Name.empty() && entry.Name.front() != '.';
}
}  // namespace

FolderReadAhead::FolderReadAhead(const std::string& root, std::string mask, unsigned threads,
                                 Prepare prepare, platform::PseudoFolders* pseudo,
                                 std::mutex& pseudoLock, ThreadSource* source)
    : mask_(std::move(mask)),
      prepare_(std::move(prepare)),
      pseudo_(pseudo),
      pseudoLock_(pseudoLock),
      threads_(source) {
  paths_[root] = Path{};
  waiting_[Position{}] = root;
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.Start([this] { Run(); });
    } catch (const std::system_error&) {
      break;  // the walk reads what the threads it has do not
    }
  }
}

FolderReadAhead::~FolderReadAhead() {
  {
    const std::lock_guard<std::mutex> held(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  threads_.Join();
}

void FolderReadAhead::Run() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || (!waiting_.empty() && untaken_ < kWindow); });
    if (stopping_) return;
    const auto next = waiting_.begin();
    const std::string path = next->second;
    waiting_.erase(next);
    paths_[path].Now = State::Reading;
    try {
      Read(path, lock);
    } catch (const std::bad_alloc&) {
      // Left to the walk, which reads it itself.
    }
  }
}

void FolderReadAhead::Read(const std::string& path, std::unique_lock<std::mutex>& lock) {
  Folder read = std::move(paths_[path].Read);  // its place
  bool added = false;
  Listing* shared = nullptr;
  try {
    lock.unlock();
    read.Identity = platform::IdentifyFolder(path);
    if (read.Identity && pseudo_) {
      const std::lock_guard<std::mutex> held(pseudoLock_);
      read.Pseudo = pseudo_->IsPseudoFolder(path, *read.Identity);
    }
    lock.lock();
    // A folder met before through another path is not listed again: its listing is the
    // identity's.
    bool list = !read.Pseudo;
    if (read.Identity && !read.Pseudo) {
      const auto found = identities_.try_emplace(*read.Identity);
      shared = &found.first->second;
      added = found.second;
      list = added;
    }
    read.ByIdentity = shared != nullptr;
    lock.unlock();
    platform::FolderListing listing;
    std::string error;
    const bool listed = list && platform::ListFolder(path, mask_, listing, error);
    if (!read.Pseudo && prepare_) read.Prepared = prepare_(path);
    lock.lock();
    if (list) {
      Expand(path, read.At, listing);
      read.Expanded = true;
      ++untaken_;
      if (shared != nullptr) {
        shared->Listed = listed;
        shared->Error = std::move(error);
        shared->Entries = std::move(listing);
        shared->Now = State::Read;
      } else {
        read.Listed = listed;
        read.Error = std::move(error);
        read.Listing = std::move(listing);
      }
    }
  } catch (const std::bad_alloc&) {
    if (!lock.owns_lock()) lock.lock();
    if (added && shared->Now != State::Read) {
      // Whoever enters the folder lists it.
      ++untaken_;
      shared->Again = true;
      shared->Now = State::Read;
    }
    Path& entry = paths_[path];
    entry.Now = State::Waiting;  // not scheduled again: the walk reads it when it comes to it
    entry.Read = Folder{};
    entry.Read.At = std::move(read.At);
    changed_.notify_all();
    throw;
  }
  Path& entry = paths_[path];
  entry.Read = std::move(read);
  entry.Now = State::Read;
  changed_.notify_all();
}

void FolderReadAhead::Expand(const std::string& path, const Position& parent,
                             const platform::FolderListing& listing) {
  for (uint32_t i = 0; i < listing.Folders.size(); ++i) {
    const platform::DirEntry& entry = listing.Folders[i];
    if (!IsEnterableFolder(entry)) continue;
    std::string child = path + entry.Name + platform::kPathSeparator;
    if (paths_.count(child) != 0) continue;
    Position at = parent;
    at.push_back(i);
    paths_[child].Read.At = at;
    waiting_.emplace(std::move(at), std::move(child));
  }
  changed_.notify_all();
}

FolderReadAhead::Folder FolderReadAhead::Take(const std::string& folder) {
  std::unique_lock<std::mutex> lock(lock_);
  auto found = paths_.find(folder);
  if (found == paths_.end()) {
    // A path the threads never met: placed after everything they did.
    paths_[folder].Read.At = Position{UINT32_MAX, unplaced_++};
    found = paths_.find(folder);
  }
  Path& entry = found->second;
  changed_.wait(lock, [&entry] { return entry.Now != State::Reading; });
  if (entry.Now == State::Waiting) {
    // Not begun, or left by a thread that could not read it: the walk reads it itself.
    waiting_.erase(entry.Read.At);
    entry.Now = State::Reading;
    Read(folder, lock);
  }
  Folder taken = std::move(entry.Read);
  paths_.erase(folder);
  if (!taken.ByIdentity && !taken.Pseudo) {
    --untaken_;
    changed_.notify_all();
  }
  return taken;
}

void FolderReadAhead::Entered(const std::string& folder, Folder& taken) {
  std::unique_lock<std::mutex> lock(lock_);
  if (taken.ByIdentity) {
    Listing& listing = identities_[*taken.Identity];
    changed_.wait(lock, [&listing] { return listing.Now == State::Read; });
    --untaken_;
    changed_.notify_all();
    if (listing.Again) {
      lock.unlock();
      taken.Listed = platform::ListFolder(folder, mask_, taken.Listing, taken.Error);
      taken.Expanded = false;
      lock.lock();
    } else {
      taken.Listed = listing.Listed;
      taken.Error = std::move(listing.Error);
      taken.Listing = std::move(listing.Entries);
    }
  }
  // Entered through another path than the one it was read through: its subfolders are met
  // through this one.
  if (!taken.Expanded) Expand(folder, taken.At, taken.Listing);
}

}  // namespace tarnwick
