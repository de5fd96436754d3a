#include <utility>

#include "platform/dir.h"
#include "platform/wildcard.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

const char kPathSeparator[] = "\\";

namespace {

constexpr uint32_t kFilteredBits = AttrHidden | AttrSystem | AttrDirectory;

// The attribute filter is ours: an entry carrying a hidden, system or directory bit that the mask
// lacks is left out.
bool PassesMask(uint32_t attributes, uint32_t mask) {
  return (attributes & kFilteredBits & ~mask) == 0;
}

// The wildcard part of a pattern: what follows its folder.
std::string WildcardOf(const std::string& pattern) {
  const size_t folderEnd = pattern.find_last_of("\\/:");
  return folderEnd == std::string::npos ? pattern : pattern.substr(folderEnd + 1);
}

class Win32DirEnumeration : public DirEnumeration {
 public:
  Win32DirEnumeration(HANDLE find, const WIN32_FIND_DATAA& first, std::string wildcard,
                      uint32_t mask)
      : find_(find), current_(first), wildcard_(std::move(wildcard)), mask_(mask) {}
  ~Win32DirEnumeration() override { FindClose(find_); }
  Win32DirEnumeration(const Win32DirEnumeration&) = delete;
  Win32DirEnumeration& operator=(const Win32DirEnumeration&) = delete;

  // Moves to the first entry, from the current one on, that is taken.
  bool SkipFiltered() {
    while (!Accepts(current_)) {
      if (!FindNextFileA(find_, &current_)) return false;
    }
    return true;
  }

  bool Next(DirEntry& entry) override {
    if (done_) return false;
    entry.Name = current_.cFileName;
    entry.Attributes = current_.dwFileAttributes;
    done_ = !FindNextFileA(find_, &current_) || !SkipFiltered();
    return true;
  }

 private:
  // The host also matches the wildcard against generated short names ("*.bgl" finds
  // "a.bgl_off" through "A~1.BGL"); only the name itself counts.
  bool Accepts(const WIN32_FIND_DATAA& data) const {
    return PassesMask(data.dwFileAttributes, mask_) && WildcardMatch(wildcard_, data.cFileName);
  }

  HANDLE find_;
  WIN32_FIND_DATAA current_;
  std::string wildcard_;
  uint32_t mask_;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<DirEnumeration> DirEnumeration::Open(const std::string& pattern,
                                                     uint32_t attributeMask) {
  if (win32::HoldsNul(pattern)) return nullptr;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return nullptr;
  auto enumeration =
      std::make_unique<Win32DirEnumeration>(find, data, WildcardOf(pattern), attributeMask);
  if (!enumeration->SkipFiltered()) return nullptr;
  return enumeration;
}

namespace {
// Why folder cannot be listed; empty when it can (a folder with nothing in it, or only a drive's
// root without "." and "..", finds no file without that being a failure).
std::string ListingError(const std::string& folder) {
  if (win32::HoldsNul(folder)) return win32::ErrorText(ERROR_INVALID_NAME);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    return {};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return {};
  return win32::ErrorText(error);
}

void Collect(std::unique_ptr<DirEnumeration> enumeration, uint32_t required,
             std::vector<DirEntry>& entries) {
  if (enumeration == nullptr) return;
  DirEntry entry;
  while (enumeration->Next(entry)) {
    if ((entry.Attributes & required) == required) entries.push_back(std::move(entry));
  }
}
}  // namespace

bool ListFolder(const std::string& folder, const std::string& mask, FolderListing& listing,
                std::string& error) {
  // Two enumerations: Windows matches a mask against the short names too, which a mask applied
  // to one listing of every entry could not repeat.
  listing = {};
  Collect(DirEnumeration::Open(folder + mask,
                               AttrReadOnly | AttrHidden | AttrSystem | AttrVolume | AttrArchive),
          0, listing.Files);
  Collect(DirEnumeration::Open(folder + "*.*", AttrDirectory), AttrDirectory, listing.Folders);
  if (!listing.Files.empty() || !listing.Folders.empty()) return true;
  error = ListingError(folder);
  return error.empty();
}

std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) {
  if (win32::HoldsNul(folder)) return std::nullopt;
  // Backup semantics let CreateFileA open a folder; links are followed.
  HANDLE handle = CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
  FolderIdentity identity;
  identity.Volume = info.dwVolumeSerialNumber;
  identity.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return identity;
}

struct PseudoFolders::Impl {};
PseudoFolders::PseudoFolders() = default;
PseudoFolders::~PseudoFolders() = default;

bool PseudoFolders::IsPseudoFolder(const std::string&, const FolderIdentity&) {
  return false;
}

bool FolderExists(const std::string& path) {
  if (win32::HoldsNul(path)) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::string& path) {
  return !path.empty() && !win32::HoldsNul(path) &&
         GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace tarnwick::platform
