#pragma once
// Host services for writing files whole before they take their place: renaming over a file,
// removing files when an interrupt ends the process, and a lock on a folder that the host drops
// when its holder ends, however it ends.

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::platform {

// Renames from to to, replacing what to names; false with the reason in error.
bool RenameOver(const std::string& from, const std::string& to, std::string& error);
// Removes the file at path, if there is one; failures are not reported.
void RemoveFile(const std::string& path);
// Has the host begin writing the file's data out to its disk, without waiting for it: POSIX, so
// that a rename over another file later (which makes ext4 write the data out first) finds little
// left to do; Windows does nothing. Failures are not reported: the data is written out anyway.
void StartWritingOut(const std::string& path);
// Keeps the file at name under backup as well: a second name of the same file (a hard link), so
// that name never stands empty; where the file system has no hard links, the file is moved to
// backup. A file at backup is replaced. False with the reason in error.
bool KeepAside(const std::string& name, const std::string& backup, std::string& error);
// Renames from over to, and from takes the attributes of the file it replaces: POSIX its mode, and
// its group and (run by root) its owner where the host lets this process set them; Windows its
// attributes and security (ReplaceFileA). False with the reason in error.
bool PlaceOver(const std::string& from, const std::string& to, const std::string& like,
               std::string& error);
// Whether folder refuses new files to this process (no write permission, a read-only file
// system), as opposed to other reasons a file may not be made there.
bool FolderTakesNoFiles(const std::string& folder);
// A text that no other process running at the same time has (the process number).
std::string ProcessTag();
// The current folder's path, for messages; "." when the host cannot tell it.
std::string CurrentFolder();

// Removes the given files should an interrupt end the process, which it then ends as it would
// have: POSIX the signals SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT and SIGXFSZ (those the
// process does not ignore), Windows the console's control events. One at a time per process.
class InterruptCleanup {
 public:
  explicit InterruptCleanup(std::vector<std::string> paths);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  // While one lives, interrupts wait: one that comes meanwhile takes effect when it goes, so a
  // few steps (renames) are done all or not at all, whatever the interrupt.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

 private:
  std::vector<std::string> paths_;
};

// A process's hold on a folder: while one process holds it, no other can take it, and the host
// drops it when the holder ends, however it ends. POSIX: an advisory lock (flock) on the folder
// itself, so that no file is left behind; where the folder cannot be opened for reading (mode
// 0333) or locked so, a lock on the file "tarnwick.lock" in it instead, which the holder removes
// while it still holds it. A holder of the folder's own lock takes a lock file that is there as
// well, so that a run of either way keeps out a run of the other. Windows: the hidden file
// "tarnwick.lock" in the folder, held without sharing and deleted when it is closed.
class FolderLock {
 public:
  enum class State {
    Held,
    Busy,         // another process holds it
    Unavailable,  // the host cannot lock there (a file system without locks): nothing is held,
                  // and a run may go on without
    Refused,      // the lock cannot be taken (the folder cannot be opened, nor a lock file made
                  // there): nothing is held
  };
  static FolderLock Take(const std::string& folder);
  FolderLock(FolderLock&&) noexcept;
  FolderLock& operator=(FolderLock&&) noexcept;
  ~FolderLock();

  State Outcome() const { return state_; }
  // For a person, naming the folder: why it is not held. Empty when it is held.
  const std::string& Text() const { return text_; }

 private:
  struct Handle;
  FolderLock(State state, std::string text, std::unique_ptr<Handle> handle);
  State state_;
  std::string text_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace tarnwick::platform
