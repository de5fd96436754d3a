#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/presence.h"

namespace tarnwick::platform {

namespace {
constexpr size_t kLongestPath = 4096;

enum class Kind { Missing, Folder, File };

Kind KindOf(const std::string& path) {
  struct stat info;
  if (stat(path.empty() ? "." : path.c_str(), &info) != 0) return Kind::Missing;
  return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
}

std::string FoldAscii(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Lookups use absolute paths; an empty folder would stand for the current one.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The real names of a folder's entries by their case-folded form.
using Listing = std::unordered_map<std::string, std::vector<std::string>>;

Listing ReadListing(const std::string& folder) {
  Listing listing;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return listing;
  while (const dirent* entry = readdir(dir)) {
    listing[FoldAscii(entry->d_name)].emplace_back(entry->d_name);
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

// Both maps grow for the life of the object and hold absolute paths only, so a change of the
// current folder cannot mix up relative lookups.
struct PresenceTest::Cache {
  std::unordered_map<std::string, Listing> listings;  // by real folder path
  // The real folders that a folder path, as asked, names without regard to letter case.
  std::unordered_map<std::string, std::vector<std::string>> folders;

  const Listing& ListingOf(const std::string& folder) {
    auto found = listings.find(folder);
    if (found == listings.end()) found = listings.emplace(folder, ReadListing(folder)).first;
    return found->second;
  }

  // The real names in folder that match name without regard to case; the exact name first.
  std::vector<std::string> Matches(const std::string& folder, const std::string& name) {
    const Listing& listing = ListingOf(folder);
    const auto found = listing.find(FoldAscii(name));
    if (found == listing.end()) return {};
    return found->second;
  }

  const std::vector<std::string>& RealFolders(const std::string& path) {
    auto found = folders.find(path);
    if (found != folders.end()) return found->second;
    std::vector<std::string> real = ResolveFolder(path);
    return folders.emplace(path, std::move(real)).first->second;
  }

  std::vector<std::string> ResolveFolder(const std::string& path) {
    if (path.empty() || KindOf(path) == Kind::Folder) return {path};
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? ""
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return RealFolders(parent);  // a doubled separator
    std::vector<std::string> real;
    for (const std::string& folder : RealFolders(parent)) {
      for (const std::string& entry : Matches(folder, name)) {
        std::string candidate = Join(folder, entry);
        if (KindOf(candidate) == Kind::Folder) real.push_back(std::move(candidate));
      }
    }
    return real;
  }
};

PresenceTest::PresenceTest() : cache_(std::make_unique<Cache>()) {}
PresenceTest::~PresenceTest() = default;

bool PresenceTest::FileExists(const std::string& path) {
  try {
    // No system call takes a longer path, and the folder resolution recurses per separator.
    if (path.empty() || path.size() >= kLongestPath) return false;
    if (path.find('\0') != std::string::npos) return false;
    const Kind exact = KindOf(path);
    if (exact != Kind::Missing) return exact == Kind::File;
    if (path.front() != '/') {
      const std::string current = CurrentFolder();
      return !current.empty() && current.size() + path.size() < kLongestPath &&
             FileExists(Join(current, path));
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? ""
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    for (const std::string& real : cache_->RealFolders(folder)) {
      for (const std::string& entry : cache_->Matches(real, name)) {
        if (KindOf(Join(real, entry)) == Kind::File) return true;
      }
    }
    return false;
  } catch (...) {
    return false;  // out of memory: the file counts as absent
  }
}

}  // namespace tarnwick::platform
