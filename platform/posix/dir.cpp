#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir.h"
#include "platform/wildcard.h"

namespace tarnwick::platform {

const char kPathSeparator[] = "/";

namespace {

// The directory bit follows links: a link to a folder is a folder, a dangling link a file.
uint32_t AttributesOf(DIR* dir, const dirent& found) {
  if (found.d_type == DT_DIR) return AttrDirectory;
  if (found.d_type != DT_LNK && found.d_type != DT_UNKNOWN) return 0;
  struct stat info;
  if (fstatat(dirfd(dir), found.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) {
    return AttrDirectory;
  }
  return 0;
}

// The order NTFS delivers names in: by their upper-case form, byte by byte. readdir's own order
// differs between file systems and machines; this one makes a scan's reports the same wherever
// the tree lies, and the same as on Windows.
bool DeliveredBefore(const DirEntry& a, const DirEntry& b) {
  const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  return std::lexicographical_compare(
      a.Name.begin(), a.Name.end(), b.Name.begin(), b.Name.end(), [&](char x, char y) {
        return upper(static_cast<unsigned char>(x)) < upper(static_cast<unsigned char>(y));
      });
}

// The listing is read whole when the enumeration opens, so no folder handle stays open while the
// walk descends.
class PosixDirEnumeration : public DirEnumeration {
 public:
  explicit PosixDirEnumeration(std::vector<DirEntry> entries) : entries_(std::move(entries)) {}

  bool Next(DirEntry& entry) override {
    if (next_ == entries_.size()) return false;
    entry = std::move(entries_[next_++]);
    return true;
  }

 private:
  std::vector<DirEntry> entries_;
  size_t next_ = 0;
};

std::vector<DirEntry> ReadListing(DIR* dir, const std::string& wildcard, uint32_t mask) {
  std::vector<DirEntry> entries;
  while (const dirent* found = readdir(dir)) {
    if (!WildcardMatch(wildcard, found->d_name)) continue;
    const uint32_t attributes = AttributesOf(dir, *found);
    // Only the directory bit can be set here; POSIX has no hidden or system files.
    if ((attributes & (AttrHidden | AttrSystem | AttrDirectory) & ~mask) != 0) continue;
    entries.push_back(DirEntry{found->d_name, attributes});
  }
  std::sort(entries.begin(), entries.end(), DeliveredBefore);
  return entries;
}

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
  std::vector<DirEntry> entries = ReadListing(dir, wildcard, attributeMask);
  closedir(dir);
  if (entries.empty()) return nullptr;
  return std::make_unique<PosixDirEnumeration>(std::move(entries));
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
