#pragma once
// The walk's folder listings, read ahead of it by a few threads of their own, so that the walk
// does not wait on the kernel for each folder it enters. The threads expand the tree in the walk's
// order (depth first, pre-order: what the walk needs next is read first), a window of folders
// ahead of it, and the walk takes each folder's listing when it gets there. A folder the threads
// have not begun when the walk needs it, the walk reads itself.
//
// Every folder is still listed once. A folder is taken by its identity (IdentifyFolder) before it
// is listed; a folder of a pseudo file system is never listed, and a folder whose identity was met
// before, through another path, is not listed again: its listing is kept by identity for the path
// the walk enters it through, which the walk decides in its own order (by the same identity).
// What the read-ahead lists is thus what the walk enters.
//
// Beside each listing, a folder may get something prepared for it on the same thread (Prepare:
// the scan lists the folder's texture folder), held with the listing until the walk takes it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dir.h"
#include "scan/thread_group.h"

namespace tarnwick {

class FolderReadAhead {
 public:
  // What is prepared for a folder beside its listing, held until the walk takes it.
  using Prepare = std::function<std::shared_ptr<const void>(const std::string& folder)>;

  // What the walk takes of a folder.
  struct Folder {
    std::optional<platform::FolderIdentity> Identity;  // none when it could not be taken
    bool Pseudo = false;                               // of a pseudo file system: not listed
    // The folder's listing, for a folder the walk may enter: when listed is false, the reason.
    bool Listed = false;
    std::string Error;
    platform::FolderListing Listing;
    std::shared_ptr<const void> Prepared;

   private:
    friend class FolderReadAhead;
    std::vector<uint32_t> At;  // its place in the walk's order
    bool Expanded = false;     // its subfolders were scheduled through this path
    bool ByIdentity = false;   // its listing is kept by identity
  };

  // Starts up to threads threads (of source, when given) that list from root (a folder path ending
  // in the host separator) down, for the walk's mask. pseudo, guarded by pseudoLock, tells the
  // pseudo file systems (null: none passed over); both are the walk's and outlive the read-ahead.
  FolderReadAhead(const std::string& root, std::string mask, unsigned threads, Prepare prepare,
                  platform::PseudoFolders* pseudo, std::mutex& pseudoLock,
                  ThreadSource* source = nullptr);
  // Stops the threads and joins them.
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // The folder the walk has come to, read ahead or read now. When the walk then enters it,
  // Entered(folder, taken) has its subfolders read ahead in turn.
  Folder Take(const std::string& folder);
  // The walk enters the folder it took: the listing, when it is kept by identity, is moved into
  // taken, and the subfolders are read ahead through this path.
  void Entered(const std::string& folder, Folder& taken);

  const std::string& Mask() const { return mask_; }

 private:
  // A place in the walk's order: the child numbers from the root, compared as the walk goes.
  using Position = std::vector<uint32_t>;
  enum class State : uint8_t { Waiting, Reading, Read };
  // A folder listed, by identity, until the walk takes it.
  struct Listing {
    State Now = State::Reading;
    bool Again = false;  // its reading failed: the walk lists it when it enters it
    bool Listed = false;
    std::string Error;
    platform::FolderListing Entries;
  };
  // A path the read-ahead met: its place and, once read, what the walk takes of it.
  struct Path {
    State Now = State::Waiting;
    Folder Read;
  };
  struct IdentityHash {
    size_t operator()(const platform::FolderIdentity& identity) const {
      return platform::FolderIdentityHash{}(identity);
    }
  };

  void Run();
  // Reads the folder at path (its entry in Reading state) with the lock let go meanwhile. When that
  // fails (std::bad_alloc), the folder is left to be read again and the failure thrown.
  void Read(const std::string& path, std::unique_lock<std::mutex>& lock);
  // Schedules the subfolders in listing of path, at place parent, for reading; under the lock.
  void Expand(const std::string& path, const Position& parent,
              const platform::FolderListing& listing);

  const std::string mask_;
  const Prepare prepare_;
  platform::PseudoFolders* pseudo_;
  std::mutex& pseudoLock_;

  std::mutex lock_;
  std::condition_variable changed_;
  std::unordered_map<std::string, Path> paths_;
  std::map<Position, std::string> waiting_;  // the paths to read, in the walk's order
  std::unordered_map<platform::FolderIdentity, Listing, IdentityHash> identities_;
  size_t untaken_ = 0;     // listings read and not yet taken: the window
  uint32_t unplaced_ = 0;  // places for paths the walk came to unscheduled
  bool stopping_ = false;
  ThreadGroup threads_;
};

}  // namespace tarnwick
