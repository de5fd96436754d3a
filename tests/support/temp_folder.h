#pragma once
// The one scratch-folder helper of the test suite: a fresh folder below the system's temporary
// folder, with a name no other test or run of the suite can take, removed with all it holds when
// the object goes (also where a test made folders unreadable or files read-only).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>

#include "platform/dir.h"

namespace tarnwick::test_support {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "tarnwick-",
                      std::initializer_list<const char*> subfolders = {}) {
    namespace fs = std::filesystem;
    // A random number, a clock reading and a process-wide counter: two processes of the suite
    // started at once draw different names, and create_directory refuses a name already taken.
    std::random_device random;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
      root_ =
          fs::temp_directory_path() / (prefix + std::to_string(random()) + "-" +
                                       std::to_string(ticks) + "-" + std::to_string(counter_++));
      if (fs::create_directory(root_)) break;
    }
    for (const char* folder : subfolders) fs::create_directories(root_ / folder);
  }
  ~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(
             root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_symlink(ignored)) continue;
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The folder as a walk or a lookup takes it: ending in the host separator.
  std::string Folder() const { return root_.string() + platform::kPathSeparator; }
  // below (which may name subfolders, with the host separator) as a path in the folder.
  std::string Path(const std::string& below) const { return Folder() + below; }

  // A file below the folder (subfolders made as needed); its path.
  std::string File(const std::string& below, const std::string& bytes = "x") const {
    const std::string path = Path(below);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Subfolder(const std::string& below) const {
    const std::string path = Path(below);
    std::filesystem::create_directories(path);
    return path;
  }

 private:
  static inline std::atomic<unsigned> counter_{0};
  std::filesystem::path root_;
};

// The current folder for the life of the object: a chain of new folders below folder, at least
// length bytes longer than its path, made by relative steps, so the whole path may be longer than
// the host's path limit. The previous current folder comes back when the object goes.
class DeepCurrentFolder {
 public:
  DeepCurrentFolder(const std::filesystem::path& folder, size_t length)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
    const std::string level(200, 'd');
    for (size_t made = 0; made < length; made += level.size() + 1) {
      std::filesystem::create_directory(level);
      std::filesystem::current_path(level);
    }
  }
  ~DeepCurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  DeepCurrentFolder(const DeepCurrentFolder&) = delete;
  DeepCurrentFolder& operator=(const DeepCurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace tarnwick::test_support
