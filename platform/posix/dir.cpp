#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/dir.h"
#include "platform/wildcard.h"

namespace tarnwick::platform {

const char kPathSeparator[] = "/";

namespace {
class PosixDirEnumeration : public DirEnumeration {
 public:
  PosixDirEnumeration(DIR* dir, std::string wildcard, uint32_t mask)
      : dir_(dir), wildcard_(std::move(wildcard)), mask_(mask) {}
  ~PosixDirEnumeration() override { closedir(dir_); }
  PosixDirEnumeration(const PosixDirEnumeration&) = delete;
  PosixDirEnumeration& operator=(const PosixDirEnumeration&) = delete;

  // Finds the first entry, so that Open can report an enumeration that finds nothing.
  bool Prime() {
    hasPending_ = Advance(pending_);
    return hasPending_;
  }

  bool Next(DirEntry& entry) override {
    if (!hasPending_) return false;
    entry = std::move(pending_);
    hasPending_ = Advance(pending_);
    return true;
  }

 private:
  bool Advance(DirEntry& entry) {
    while (const dirent* found = readdir(dir_)) {
      if (!WildcardMatch(wildcard_, found->d_name)) continue;
      const uint32_t attributes = AttributesOf(*found);
      // Only the directory bit can be set here; POSIX has no hidden or system files.
      if ((attributes & (AttrHidden | AttrSystem | AttrDirectory) & ~mask_) != 0) continue;
      entry.Name = found->d_name;
      entry.Attributes = attributes;
      return true;
    }
    return false;
  }

  // The directory bit follows links: a link to a folder is a folder, a dangling link a file.
  uint32_t AttributesOf(const dirent& found) const {
    if (found.d_type == DT_DIR) return AttrDirectory;
    if (found.d_type != DT_LNK && found.d_type != DT_UNKNOWN) return 0;
    struct stat info;
    if (fstatat(dirfd(dir_), found.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) {
      return AttrDirectory;
    }
    return 0;
  }

  DIR* dir_;
  std::string wildcard_;
  uint32_t mask_;
  DirEntry pending_;
  bool hasPending_ = false;
};
}  // namespace

std::unique_ptr<DirEnumeration> DirEnumeration::Open(const std::string& pattern,
                                                     uint32_t attributeMask) {
  const size_t slash = pattern.rfind('/');
  std::string folder = ".";
  std::string wildcard = pattern;
  if (slash != std::string::npos) {
    folder = slash == 0 ? "/" : pattern.substr(0, slash);
    wildcard = pattern.substr(slash + 1);
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return nullptr;
  auto enumeration = std::make_unique<PosixDirEnumeration>(dir, std::move(wildcard), attributeMask);
  if (!enumeration->Prime()) return nullptr;
  return enumeration;
}

std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool FolderExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace tarnwick::platform
