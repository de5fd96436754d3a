#pragma once
// The presence test for texture files: a file that exists and is not a folder.
//
// A PresenceService hands out one PresenceFolder per texture folder; the folder answers whether it
// holds a file of a given name. Both may be used from several threads at once:
// - PresenceService::Folder (any thread; a lock and a map lookup) gives the folder of a path,
//   the same object while anyone still holds it, so a folder is never listed twice at once.
// - PresenceFolder::Holds (any thread) answers. On POSIX the first question lists the folder
//   (whichever thread asks first; the others wait for that listing), and every later one is
//   answered from memory without a system call or an allocation. On Windows each question is a
//   query of the path.
// A folder's listing lives as long as the folder object: whoever may still ask about the folder
// holds a std::shared_ptr to it, and the last one to let go frees the listing. A folder needs
// nothing of the service once made, so it may outlive it.
//
// A threaded scan: one service for the run, shared by the walk and the workers. The walk takes
// the global texture folder once and the local one whenever it changes, and passes the local one
// with each file's job; a worker asks the job's folders (TextureLookup::Look with folders). Costs:
// Folder, a lock and a hash of the path, and two allocations for a path no one holds; the first
// Holds of a folder, its listing (a stat and a readdir, one fold per name) and 45 to 48 bytes
// per name for as long as it is held; each later Holds, one fold of the name into a buffer on
// the stack and one probe of the index (a name beyond ASCII or over 256 bytes folds into a string).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarnwick::platform {

class PresenceService;

// What a folder answers about a name: Unknown when the host could not tell (see Holds).
enum class Presence : uint8_t { Absent, Present, Unknown };

class PresenceFolder {
 public:
  // Only the service makes folders.
  class Key {
    friend class PresenceService;
    Key() = default;
  };

  // path: a folder path, ending in the host separator or not; empty for the current folder.
  // serial: unique among the folders of one service.
  PresenceFolder(Key, std::string path, uint64_t serial);
  ~PresenceFolder();
  PresenceFolder(const PresenceFolder&) = delete;
  PresenceFolder& operator=(const PresenceFolder&) = delete;

  // Whether the folder holds a file of this name (the host's spelling, e.g. HostFileName) that is
  // not a folder. A name that is empty, "." or "..", or holds a separator or a NUL, is no file of
  // the folder. On POSIX names match without regard to letter case as Windows matches them
  // (name_case.h), in the name and in each folder name of the path ("Texture/" serves as
  // "texture/"); a name that exists as written is what it is; links are followed; the folder is
  // listed once, at the first question, and a folder that can be searched but not read is asked
  // name by name. A relative path starts at the current folder whatever its length. A folder
  // that does not exist or may not be read holds nothing. Unknown when the host could not answer
  // for want of resources (too many open files, memory): a listing that met that is not kept, so
  // the next question lists the folder again.
  Presence Holds(std::string_view name) const;
  // Holds(name) == Presence::Present, for a caller that takes Unknown as absent.
  bool HoldsFile(std::string_view name) const { return Holds(name) == Presence::Present; }
  // Lists the folder now, as its first question would (on POSIX; on Windows nothing is kept, and
  // this does nothing): a caller that knows the folder will be asked spares the askers the wait.
  void Prepare() const;
  // The host's reason behind the last Unknown answer of this folder ("Too many open files");
  // empty when it never answered Unknown.
  std::string UnknownReason() const;

  // A file of this folder whose name is name's stem (name up to its last '.') followed by '.' and
  // another extension, compared as Windows compares names; the first in the folder's listing
  // order, as the host spells it; empty when there is none. POSIX: from the folder's listing, with
  // an index by stem made at the first call; Windows: a query of stem + ".*".
  std::string SameStem(std::string_view name) const;

  const std::string& Path() const { return path_; }
  // Never the same for two folders of one service, even where one's memory is reused for the
  // other: tells a caller that keeps answers by folder that the folder changed.
  uint64_t Serial() const { return serial_; }

  struct Listing;  // the backend's

 private:
  // The listing, made at the first question and kept; once made, it is read without the lock.
  // Null when the host could not list the folder for want of resources: error is then its code.
  const Listing* Listed(uint32_t& error) const;
  void NoteUnknown(uint32_t error) const { unknownError_.store(error, std::memory_order_relaxed); }

  std::string path_;
  uint64_t serial_;
  mutable std::mutex listing_mutex_;
  mutable std::unique_ptr<Listing> listing_;
  mutable std::atomic<const Listing*> listed_{nullptr};
  // The host's code (errno, or GetLastError) of the last Unknown answer; 0: none yet.
  mutable std::atomic<uint32_t> unknownError_{0};
};

class PresenceService {
 public:
  PresenceService();
  ~PresenceService();
  PresenceService(const PresenceService&) = delete;
  PresenceService& operator=(const PresenceService&) = delete;

  // The folder of path (as PresenceFolder takes it), made when no one holds one for that path.
  // Cheap: nothing is read from the disk until the folder is asked about.
  std::shared_ptr<const PresenceFolder> Folder(const std::string& path);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::weak_ptr<const PresenceFolder>> folders_;
  size_t sweepAt_ = 0;  // the map's size at which folders no one holds are dropped from it
  uint64_t serials_ = 0;
};

}  // namespace tarnwick::platform
