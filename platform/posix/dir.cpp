#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir.h"
#include "platform/name_case.h"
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

// Every entry of the folder that keep accepts, in the order Windows would deliver them.
template <class Keep>
std::vector<DirEntry> ReadListing(DIR* dir, Keep&& keep) {
  std::vector<DirEntry> entries;
  while (const dirent* found = readdir(dir)) {
    const uint32_t attributes = AttributesOf(dir, *found);
    if (keep(found->d_name, attributes)) entries.push_back(DirEntry{found->d_name, attributes});
  }
  SortAsDelivered(entries);
  return entries;
}

// The folder and the wildcard of a pattern.
std::pair<std::string, std::string> SplitPattern(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  if (slash == std::string::npos) return {".", pattern};
  return {slash == 0 ? "/" : pattern.substr(0, slash), pattern.substr(slash + 1)};
}

}  // namespace

std::unique_ptr<DirEnumeration> DirEnumeration::Open(const std::string& pattern,
                                                     uint32_t attributeMask) {
  const auto [folder, wildcard] = SplitPattern(pattern);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return nullptr;
  std::vector<DirEntry> entries =
      ReadListing(dir, [&wildcard = wildcard, attributeMask](const char* name, uint32_t bits) {
        // Only the directory bit can be set here; POSIX has no hidden or system files.
        return WildcardMatch(wildcard, name) &&
               (bits & (AttrHidden | AttrSystem | AttrDirectory) & ~attributeMask) == 0;
      });
  closedir(dir);
  if (entries.empty()) return nullptr;
  return std::make_unique<PosixDirEnumeration>(std::move(entries));
}

bool ListFolder(const std::string& folder, const std::string& mask, FolderListing& listing,
                std::string& error) {
  // One reading of the folder serves both parts; the walk asks for nothing else.
  listing = {};
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  // Entries the walk does not take (a texture folder's thousands of files) are dropped before the
  // sort: the order of those kept is the same.
  const auto taken = [&mask](const char* name, uint32_t attributes) {
    return (attributes & AttrDirectory) != 0 || WildcardMatch(mask, name);
  };
  for (DirEntry& entry : ReadListing(dir, taken)) {
    if ((entry.Attributes & AttrDirectory) != 0) {
      listing.Folders.push_back(std::move(entry));
    } else if (WildcardMatch(mask, entry.Name)) {
      listing.Files.push_back(std::move(entry));
    }
  }
  closedir(dir);
  return true;
}

std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

namespace {
#ifdef __linux__
// Kernel and device views, by their file-system magic number: proc, sysfs, devpts, cgroup,
// cgroup2, debugfs, tracefs, securityfs, bpf, pstore, configfs, mqueue, fusectl.
constexpr uint64_t kPseudoTypes[] = {0x9FA0,     0x62656572, 0x1CD1,     0x27E0EB,   0x63677270,
                                     0x64626720, 0x74726163, 0x73636673, 0xCAFE4A11, 0x6165676C,
                                     0x62656570, 0x19800202, 0x65735543};

bool OnPseudoFileSystemType(const std::string& folder) {
  struct statfs info;
  if (statfs(folder.c_str(), &info) != 0) return false;
  const auto type = static_cast<uint64_t>(static_cast<uint32_t>(info.f_type));
  return std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes), type) !=
         std::end(kPseudoTypes);
}

bool BelowPseudoRoot(const std::string& mountPoint) {
  for (const std::string root : {"/proc", "/sys", "/dev"}) {
    if (mountPoint.rfind(root, 0) == 0 &&
        (mountPoint.size() == root.size() || mountPoint[root.size()] == '/')) {
      return true;
    }
  }
  return false;
}

// The volumes of the file systems mounted at or below /proc, /sys and /dev, whatever their kind:
// a tmpfs there (/dev/shm, /sys/fs/cgroup) is as much the host's as the rest.
std::vector<uint64_t> VolumesBelowPseudoRoots() {
  std::vector<uint64_t> volumes;
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // "id parent major:minor root mount-point ..."; a mount point holds no blank (it is escaped).
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    unsigned major = 0, minor = 0;
    char colon = 0;
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    std::istringstream numbers(device);
    if (!(numbers >> major >> colon >> minor) || colon != ':') continue;
    if (BelowPseudoRoot(mountPoint)) volumes.push_back(makedev(major, minor));
  }
  return volumes;
}
#else
bool OnPseudoFileSystemType(const std::string&) {
  return false;
}
std::vector<uint64_t> VolumesBelowPseudoRoots() {
  return {};
}
#endif
}  // namespace

struct PseudoFolders::Impl {
  // The mount points themselves; /dev's file system (a tmpfs) is known only by its volume.
  std::vector<FolderIdentity> roots;
  std::optional<uint64_t> devVolume;
  std::vector<std::pair<uint64_t, bool>> volumes;  // learnt so far
};

PseudoFolders::PseudoFolders() : impl_(std::make_unique<Impl>()) {
  for (const char* root : {"/proc", "/sys", "/dev"}) {
    if (const auto identity = IdentifyFolder(root)) impl_->roots.push_back(*identity);
  }
  const auto dev = IdentifyFolder("/dev");
  const auto top = IdentifyFolder("/");
  if (dev && top && dev->Volume != top->Volume) impl_->devVolume = dev->Volume;
  for (const uint64_t volume : VolumesBelowPseudoRoots()) {
    if (!top || volume != top->Volume) impl_->volumes.emplace_back(volume, true);
  }
}

PseudoFolders::~PseudoFolders() = default;

bool PseudoFolders::IsPseudoFolder(const std::string& folder, const FolderIdentity& identity) {
  Impl& impl = *impl_;
  if (std::find(impl.roots.begin(), impl.roots.end(), identity) != impl.roots.end()) return true;
  if (impl.devVolume == identity.Volume) return true;
  for (const auto& [volume, pseudo] : impl.volumes) {
    if (volume == identity.Volume) return pseudo;
  }
  const bool pseudo = OnPseudoFileSystemType(folder);
  impl.volumes.emplace_back(identity.Volume, pseudo);
  return pseudo;
}

bool FolderExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat info;
  return !path.empty() && path.find('\0') == std::string::npos && lstat(path.c_str(), &info) == 0;
}

}  // namespace tarnwick::platform
