/*
 * Turns a model's relative image path into a presence lookup. UseLibrary sets the root, then Holds
 * splits the path at its last '/', gets a folder for each new folder part and asks it for the file
 * name. Holds does not check the path itself, so IsSafeUri has to accept it first.
 */
#include "scan/package_textures.h"

#include <algorithm>

#include "platform/dir.h"
#include "platform/names.h"

namespace tarnwick {

bool IsSafeUri(std::string_view uri) {
  if (uri.empty() || uri.front() == '/') return false;
  if (uri.find_first_of("\\:") != std::string_view::npos) return false;
  // The parts are compared whole: "a/../b" is refused at its second part, while "a..b" passes.
  for (size_t start = 0; start <= uri.size();) {
    const size_t end = std::min(uri.find('/', start), uri.size());
    if (uri.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

void PackageTextures::UseLibrary(std::string_view libraryPath) {
  const size_t separator = libraryPath.rfind(platform::kPathSeparator[0]);
  const std::string_view folder = separator == std::string_view::npos
                                      ? std::string_view()
                                      : libraryPath.substr(0, separator + 1);
  std::string root = std::string(folder) + "TEXTURE" + platform::kPathSeparator;
  // Libraries in one folder share a root, so the folders already asked stay in use.
  if (root == root_) return;
  Release();
  root_ = std::move(root);
}

platform::Presence PackageTextures::Holds(std::string_view uri,
                                          const platform::PresenceFolder*& unknownIn) {
  const size_t slash = uri.rfind('/');
  const std::string_view folderPart =
      slash == std::string_view::npos ? std::string_view() : uri.substr(0, slash);
  auto held = folders_.find(std::string(folderPart));
  if (held == folders_.end()) {
    // Each part of the folder in the host's spelling, joined by its separator.
    path_ = root_;
    for (size_t start = 0; start < folderPart.size();) {
      const size_t end = std::min(folderPart.find('/', start), folderPart.size());
      // Empty parts are skipped, so "a//b" gives the path of "a/b", though each has its own entry
      // in folders_.
      if (end > start) {
        platform::AppendHostFileName(path_, folderPart.substr(start, end - start));
        path_ += platform::kPathSeparator;
      }
      start = end + 1;
    }
    held = folders_.emplace(std::string(folderPart), presence_.Folder(path_)).first;
  }
  hostName_.clear();
  platform::AppendHostFileName(hostName_,
                               slash == std::string_view::npos ? uri : uri.substr(slash + 1));
  const platform::Presence presence = held->second->Holds(hostName_);
  // The pointer is borrowed from folders_, so it must not be used after Release or a change of
  // root.
  if (presence == platform::Presence::Unknown) unknownIn = held->second.get();
  return presence;
}

void PackageTextures::Release() {
  folders_.clear();
}

}  // namespace tarnwick
