#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/name_case.h"
#include "platform/presence.h"

namespace tarnwick::platform {

namespace {
constexpr size_t kLongestPath = 4096;

enum class Kind : uint8_t { Missing, Folder, File };

Kind KindOf(const std::string& path) {
  struct stat info;
  if (stat(path.empty() ? "." : path.c_str(), &info) != 0) return Kind::Missing;
  return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
}

// Lookups use absolute paths; an empty folder would stand for the current one.
std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// The folder part of a path ("/" for a name at the root, empty for a bare name) and its name.
std::string_view FolderOf(std::string_view path, size_t slash) {
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}
std::string_view NameOf(std::string_view path, size_t slash) {
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Maps keyed by text that can be searched with a string_view, without making a string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

struct Entry {
  std::string Name;
  Kind What = Kind::Missing;
};
// A folder's entries by their name as Windows matches it without regard to case (FoldedName),
// each with what it is: taken once, when the listing is read. A folder that can be searched but
// not read keeps no entries.
struct Listing {
  bool Read = false;
  TextMap<std::vector<Entry>> Entries;
};

// What an entry is, following links; the entry type spares a query for most entries.
Kind KindOf(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return Kind::Folder;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return Kind::File;
  struct stat info;
  if (fstatat(dirfd(dir), entry.d_name, &info, 0) != 0) return Kind::Missing;
  return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
}

Listing ReadListing(const std::string& folder) {
  Listing listing;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return listing;
  listing.Read = true;
  while (const dirent* entry = readdir(dir)) {
    listing.Entries[FoldedName(entry->d_name)].push_back({entry->d_name, KindOf(dir, *entry)});
  }
  closedir(dir);
  return listing;
}

// The current folder, for making a relative path absolute; empty when it cannot be read.
std::string CurrentFolder() {
  std::string folder(256, '\0');
  while (!getcwd(folder.data(), folder.size())) {
    if (errno != ERANGE || folder.size() > (1u << 20)) return {};
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}
}  // namespace

// Every map grows for the life of the object and holds absolute paths only, so a change of the
// current folder cannot mix up relative lookups. Each folder is listed once: after that a lookup
// is answered from memory, without a system call.
struct PresenceTest::Cache {
  // The real folders that a folder path, as asked, names without regard to letter case.
  struct Folders {
    bool Exact = false;  // the path itself names a folder, and so is the only one
    std::vector<std::string> Paths;
    std::vector<const Listing*> Listings;  // of Paths, taken when a file is first looked up
    bool Listed = false;
  };

  TextMap<Listing> listings;  // by real folder path
  TextMap<Folders> folders;   // by folder path as asked
  // The folder of the previous lookup: most lookups in a row are in the same folder, and its
  // entry in folders stays where it is while the map grows.
  std::string lastPath;
  Folders* lastFolders = nullptr;
  // The current folder, read at the first relative lookup: nothing the object serves changes it.
  std::optional<std::string> current;
  std::string folded;  // the name Matches looks up

  const std::string& Current() {
    if (!current) current = CurrentFolder();
    return *current;
  }

  Folders& FoldersOf(std::string_view path) {
    if (lastFolders == nullptr || path != lastPath) {
      Folders& real = RealFolders(path);
      lastFolders = nullptr;  // until lastPath names it
      lastPath.assign(path);
      lastFolders = &real;
    }
    return *lastFolders;
  }

  const Listing& ListingOf(const std::string& folder) {
    auto found = listings.find(folder);
    if (found == listings.end()) found = listings.emplace(folder, ReadListing(folder)).first;
    return found->second;
  }

  // The entries of a listing that match name without regard to case; null when none does.
  const std::vector<Entry>* Matches(const Listing& listing, std::string_view name) {
    FoldName(name, folded);
    const auto found = listing.Entries.find(folded);
    return found == listing.Entries.end() ? nullptr : &found->second;
  }

  Folders& RealFolders(std::string_view path) {
    auto found = folders.find(path);
    if (found != folders.end()) return found->second;
    Folders real = ResolveFolder(std::string(path));
    return folders.emplace(std::string(path), std::move(real)).first->second;
  }

  Folders ResolveFolder(const std::string& path) {
    Folders real;
    if (path.empty() || KindOf(path) == Kind::Folder) {
      real.Exact = true;
      real.Paths.push_back(path);
      return real;
    }
    const size_t slash = path.rfind('/');
    const std::string_view parent = FolderOf(path, slash);
    const std::string_view name = NameOf(path, slash);
    if (name.empty()) {  // a doubled separator
      real.Paths = RealFolders(parent).Paths;
      return real;
    }
    const std::vector<std::string> parents = RealFolders(parent).Paths;
    for (const std::string& folder : parents) {
      const std::vector<Entry>* entries = Matches(ListingOf(folder), name);
      if (entries == nullptr) continue;
      for (const Entry& entry : *entries) {
        if (entry.What == Kind::Folder) real.Paths.push_back(Join(folder, entry.Name));
      }
    }
    return real;
  }

  const std::vector<const Listing*>& ListingsOf(Folders& real) {
    if (!real.Listed) {
      for (const std::string& folder : real.Paths) real.Listings.push_back(&ListingOf(folder));
      real.Listed = true;
    }
    return real.Listings;
  }

  // As a query of the path itself would answer when the path exists as written, else whether
  // any file matches without regard to case.
  bool FileIn(Folders& real, std::string_view name) {
    const std::vector<const Listing*>& found = ListingsOf(real);
    if (real.Exact && !found.empty() && !found.front()->Read) {
      return KindOf(Join(real.Paths.front(), name)) == Kind::File;
    }
    for (size_t i = 0; i < found.size(); ++i) {
      const std::vector<Entry>* entries = Matches(*found[i], name);
      if (entries == nullptr) continue;
      if (real.Exact && i == 0) {
        for (const Entry& entry : *entries) {
          if (entry.Name == name && entry.What != Kind::Missing) return entry.What == Kind::File;
        }
      }
      for (const Entry& entry : *entries) {
        if (entry.What == Kind::File) return true;
      }
    }
    return false;
  }
};

PresenceTest::PresenceTest() : cache_(std::make_unique<Cache>()) {}
PresenceTest::~PresenceTest() = default;

bool PresenceTest::FileExists(const std::string& path) {
  try {
    // No system call takes a longer path, and the folder resolution recurses per separator.
    if (path.empty() || path.size() >= kLongestPath) return false;
    if (path.find('\0') != std::string::npos) return false;
    if (path.front() != '/') {
      const std::string& current = cache_->Current();
      return !current.empty() && current.size() + path.size() < kLongestPath &&
             FileExists(Join(current, path));
    }
    const size_t slash = path.rfind('/');
    const std::string_view name = NameOf(path, slash);
    if (name.empty() || name == "." || name == "..") return false;  // folders, never files
    return cache_->FileIn(cache_->FoldersOf(FolderOf(path, slash)), name);
  } catch (...) {
    return false;  // out of memory: the file counts as absent
  }
}

}  // namespace tarnwick::platform
