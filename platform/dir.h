#pragma once
// Directory enumeration with a wildcard and an attribute mask, and folder identity for the walk.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::platform {

// Windows file attribute bits; POSIX entries carry only AttrDirectory (and AttrReadOnly).
inline constexpr uint32_t AttrReadOnly = 1;
inline constexpr uint32_t AttrHidden = 2;
inline constexpr uint32_t AttrSystem = 4;
inline constexpr uint32_t AttrVolume = 8;
inline constexpr uint32_t AttrDirectory = 16;
inline constexpr uint32_t AttrArchive = 32;

struct DirEntry {
  std::string Name;
  uint32_t Attributes = 0;
};

class DirEnumeration {
 public:
  // pattern is a folder path followed by a wildcard ("*" and "?", matched without regard to
  // letter case). Yields, in the order the file system delivers them, the matching entries except
  // those carrying the hidden, system or directory bit while that bit is absent from the mask.
  // Null when the enumeration cannot be made or finds nothing.
  static std::unique_ptr<DirEnumeration> Open(const std::string& pattern, uint32_t attributeMask);

  virtual ~DirEnumeration() = default;  // closes the enumeration
  // False once no entry is left.
  virtual bool Next(DirEntry& entry) = 0;
};

// One folder's listing for a walk: the entries that match a mask and are not folders (as Open with
// the mask and every attribute but the directory bit yields them), and the folder entries of any
// name that are neither hidden nor system (as Open with "*.*" and the directory bit), each in
// Open's order. False when the folder cannot be listed, with both empty and the host's reason in
// error.
struct FolderListing {
  std::vector<DirEntry> Files;
  std::vector<DirEntry> Folders;
};
bool ListFolder(const std::string& folder, const std::string& mask, FolderListing& listing,
                std::string& error);

// Identity of a folder (device and inode; on Windows volume serial and file index), following
// links. Lets the walk enter each folder once, whatever links lead to it.
struct FolderIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FolderIdentity&) const = default;
};
struct FolderIdentityHash {
  size_t operator()(const FolderIdentity& identity) const {
    return static_cast<size_t>(identity.Index * 0x9E3779B97F4A7C15ull ^ identity.Volume);
  }
};
std::optional<FolderIdentity> IdentifyFolder(const std::string& folder);

// Tells the folders of the host's pseudo file systems: on POSIX /proc, /sys, /dev and the file
// systems of their kind, which hold no scenery and whose walk through a link could take minutes.
// What a volume is, is learnt once per volume. On Windows no folder is one.
class PseudoFolders {
 public:
  PseudoFolders();
  ~PseudoFolders();
  PseudoFolders(const PseudoFolders&) = delete;
  PseudoFolders& operator=(const PseudoFolders&) = delete;

  // Whether folder lies on one of the pseudo file systems; identity is IdentifyFolder(folder).
  bool IsPseudoFolder(const std::string& folder, const FolderIdentity& identity);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The path exists and is a folder.
bool FolderExists(const std::string& path);
// Something exists at the path (a file, a folder or anything else).
bool PathExists(const std::string& path);

// The host's path separator, as a one-character string: "\\" on Windows, "/" on POSIX.
extern const char kPathSeparator[];

}  // namespace tarnwick::platform
