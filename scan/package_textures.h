#pragma once
// The texture folder of a compiled package of the newest simulators: "TEXTURE" beside the library's
// BGL file, below which a glTF model's images lie at the relative path its JSON gives ("ROOF.DDS",
// or "roofs/ROOF.DDS" in a folder below). One per worker; the folders it asked are let go with the
// file whose block it made.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/presence.h"

namespace tarnwick {

class PackageTextures {
 public:
  explicit PackageTextures(platform::PresenceService& presence) : presence_(presence) {}
  PackageTextures(const PackageTextures&) = delete;
  PackageTextures& operator=(const PackageTextures&) = delete;

  // The package of the library file at path (a host path): its folder + "TEXTURE" + separator.
  // The folders asked for the library before are let go.
  void UseLibrary(std::string_view libraryPath);
  // Whether a file lies below the package's folder at uri (a safe relative path, IsSafeUri, in
  // Windows-1252 with '/' between its parts), matched without regard to letter case as every
  // presence test. Unknown when a folder could not answer, unknownIn then that folder.
  platform::Presence Holds(std::string_view uri, const platform::PresenceFolder*& unknownIn);
  // Lets go of the folders asked.
  void Release();

 private:
  platform::PresenceService& presence_;
  std::string root_;  // the package's texture folder
  // The folders asked, by the uri's folder part.
  std::unordered_map<std::string, std::shared_ptr<const platform::PresenceFolder>> folders_;
  std::string hostName_;  // buffers kept from lookup to lookup
  std::string path_;
};

// A path from a model that may be joined below a folder: not empty, relative, without a part
// "..", a drive or any ':', and without a backslash, so it cannot lead the lookup out of the
// folder. '/' separates its parts.
bool IsSafeUri(std::string_view uri);

}  // namespace tarnwick
