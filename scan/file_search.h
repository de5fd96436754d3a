#pragma once
// The recursive folder walk: a base class that calls FoundFile for every file of a folder tree
// whose name matches a wildcard mask.

#include <string>
#include <vector>

#include "platform/dir.h"

namespace tarnwick {

// folder with the host separator appended, unless it is empty or already ends in one.
std::string WithTrailingSeparator(std::string folder);

class TFileSearchObj {
 public:
  TFileSearchObj() = default;
  TFileSearchObj(const TFileSearchObj&) = delete;
  TFileSearchObj& operator=(const TFileSearchObj&) = delete;

  // The per-file operation. folder ends in the host separator; name is the bare entry name.
  virtual void FoundFile(const std::string& folder, const std::string& name) = 0;
  // The file pass over one folder: FoundFile for every matching entry that is not a folder.
  virtual void SearchDir(const std::string& folder, const std::string& mask);
  // The walk over folder and every folder below it, depth-first and pre-order: SearchDir for the
  // folder, then each subfolder with everything below it. Folders whose name begins with "." are
  // passed over. folder must end in the host separator.
  virtual void SearchTree(const std::string& folder, const std::string& mask);

  // Declared after the three operations so that they keep the first slots.
  virtual ~TFileSearchObj() = default;

 private:
  bool OnCurrentPath(const platform::FolderIdentity& identity) const;
  void WalkSubfolders(const std::string& folder, const std::string& mask);

  // Identities of the folders on the current path of the walk, root first; empty outside a walk.
  // Only this keeps a link that leads back up the path from making the walk endless.
  std::vector<platform::FolderIdentity> currentPath_;
};

}  // namespace tarnwick
