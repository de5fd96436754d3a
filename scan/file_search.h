#pragma once
// The recursive folder walk: a base class that calls FoundFile for every file of a folder tree
// whose name matches a wildcard mask.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/dir.h"
#include "scan/folder_read_ahead.h"

namespace tarnwick {

// folder with the host separator appended, unless it is empty or already ends in one.
std::string WithTrailingSeparator(std::string folder);

class TFileSearchObj {
 public:
  // passOverPseudoFolders: whether a walk passes over the host's pseudo file systems. A caller
  // that walks a tree of its own making, which holds no link out of it, may spare learning them:
  // the walk then enters every folder, one on a RAM disk mounted below /dev too.
  explicit TFileSearchObj(bool passOverPseudoFolders = true);
  TFileSearchObj(const TFileSearchObj&) = delete;
  TFileSearchObj& operator=(const TFileSearchObj&) = delete;

  // The per-file operation. folder ends in the host separator; name is the bare entry name.
  virtual void FoundFile(const std::string& folder, const std::string& name) = 0;
  // The file pass over one folder: FoundFile for every matching entry that is not a folder.
  virtual void SearchDir(const std::string& folder, const std::string& mask);
  // The walk over folder and every folder below it, depth-first and pre-order: SearchDir for the
  // folder, then each subfolder with everything below it. Folders whose name begins with "." are
  // passed over. folder must end in the host separator. Links to folders are followed, but a walk
  // enters each folder (by identity) at most once, the first time the pre-order meets it, and
  // never one of the host's pseudo file systems; a tree without links walks as it is.
  virtual void SearchTree(const std::string& folder, const std::string& mask);

  // Declared after the three operations so that they keep the first slots: the slot order is part
  // of the class's binary interface, which a descendant built against this header calls through.
  virtual ~TFileSearchObj() = default;

  // A folder of the walk that could not be listed, with the host's reason: nothing in or below
  // it is walked. The base class does nothing.
  virtual void FolderNotListed(const std::string& folder, const std::string& why);
  // Called once a walk has met every file and folder, before its SearchTree returns (not when a
  // walk ends by an exception). The base class does nothing.
  virtual void WalkEnded();

  // The walks that start after this have their folders listed ahead of them by up to threads
  // threads, of source when given (FolderReadAhead; 0, as at first: the walk lists each folder
  // itself), with prepare(folder) run beside each listing. The walk's order and calls are the
  // same.
  void ReadAhead(unsigned threads, FolderReadAhead::Prepare prepare = {},
                 ThreadSource* source = nullptr);

 private:
  class WalkLevel;
  // The files of the folder SearchTree is passing to SearchDir, as the walk listed them. SearchDir
  // keeps its two arguments, which its overrides pass on, so the files go beside them: held here
  // by value from the listing until SearchDir takes them, and dropped when it does not.
  struct ListedFiles {
    std::string Folder;
    std::string Mask;
    std::vector<platform::DirEntry> Files;
  };
  // False for a folder already entered in this walk, or of a pseudo file system; identity is the
  // folder's (none when it could not be taken).
  bool Enters(const std::string& folder, const std::optional<platform::FolderIdentity>& identity);
  // The walk of one folder, listed here or ahead.
  void ListAndWalk(const std::string& folder, const std::string& mask);
  void TakeAndWalk(const std::string& folder, const std::string& mask);
  void Walk(const std::string& folder, const std::string& mask, platform::FolderListing& listing,
            bool listed, const std::string& error);
  void WalkSubfolders(const std::string& folder, const std::vector<platform::DirEntry>& subfolders,
                      const std::string& mask);

  // The folders entered by the walk under way: links that lead back up the path or forward into
  // the tree can neither make it endless nor multiply it.
  std::unordered_set<platform::FolderIdentity, platform::FolderIdentityHash> entered_;
  int depth_ = 0;                                    // of the SearchTree under way; 0 between walks
  std::unique_ptr<platform::PseudoFolders> pseudo_;  // null: none passed over
  std::mutex pseudoLock_;  // pseudo_ is asked by the read-ahead's threads too
  std::optional<ListedFiles> listed_;
  unsigned readAheadThreads_ = 0;
  ThreadSource* readAheadSource_ = nullptr;
  FolderReadAhead::Prepare prepare_;
  std::unique_ptr<FolderReadAhead> readAhead_;  // during a walk that reads ahead
};

}  // namespace tarnwick
