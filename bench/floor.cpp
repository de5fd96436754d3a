// The floor of the scan: only the work that no program doing the same job can avoid, on the same
// tree. It lists every folder once (texture folders included, as they lie in the tree), enters
// subfolders not beginning with ".", and reads every file matching *.bgl (any letter case) whole:
// one shorter than 720,896 bytes in one read, a larger one in reads of 720,896 bytes. A larger
// file that is mostly a hole (sparse: fewer than half its bytes on the disk, as the benchmark
// trees' terrain files are) is passed over, since its bytes are no work for anyone; with
// --any-size, it is read too. No parsing, no reports.
//
//   tarnwick_floor [--any-size] [--threads N] FOLDER
//
// Without --threads, one thread walks the tree depth first. With --threads N, N threads share the
// same work through a queue of folders (each thread lists a folder, reads its files and queues
// its subfolders), with a read buffer each: the limit of the hardware on a warm cache, for a
// program free to use every core. Prints the counts on the standard output, the same either way.
// A bench tool: plain POSIX calls and std::thread.

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr off_t kSizeLimit = 0xB0000;

struct Counts {
  uint64_t Folders = 0;
  uint64_t FilesRead = 0;
  uint64_t FilesSkipped = 0;
  uint64_t Bytes = 0;

  void Add(const Counts& other) {
    Folders += other.Folders;
    FilesRead += other.FilesRead;
    FilesSkipped += other.FilesSkipped;
    Bytes += other.Bytes;
  }
};

bool IsBglName(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".bgl") == 0;
}

void ReadFile(int folder, const char* name, unsigned char* buffer, bool anySize, Counts& counts) {
  const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < kSizeLimit) {
    const ssize_t got = read(fd, buffer, static_cast<size_t>(info.st_size));
    if (got > 0) counts.Bytes += static_cast<uint64_t>(got);
    ++counts.FilesRead;
  } else if (S_ISREG(info.st_mode) && (anySize || static_cast<uint64_t>(info.st_blocks) * 512 >=
                                                      static_cast<uint64_t>(info.st_size) / 2)) {
    ssize_t got = 0;
    while ((got = read(fd, buffer, static_cast<size_t>(kSizeLimit))) > 0) {
      counts.Bytes += static_cast<uint64_t>(got);
    }
    ++counts.FilesRead;
  } else {
    ++counts.FilesSkipped;
  }
  close(fd);
}

// Lists one folder, reads its library files and hands each subfolder to `enter`.
template <typename EnterFolder>
void ListFolder(int parent, const char* name, unsigned char* buffer, bool anySize, Counts& counts,
                EnterFolder&& enter) {
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  ++counts.Folders;
  while (const dirent* entry = readdir(dir)) {
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      struct stat info;
      if (fstatat(fd, entry->d_name, &info, 0) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
    }
    if (type == DT_DIR) {
      if (entry->d_name[0] != '.') enter(fd, entry->d_name);
    } else if (IsBglName(entry->d_name)) {
      ReadFile(fd, entry->d_name, buffer, anySize, counts);
    }
  }
  closedir(dir);
}

void Walk(int parent, const char* name, unsigned char* buffer, bool anySize, Counts& counts) {
  ListFolder(parent, name, buffer, anySize, counts,
             [&](int folder, const char* sub) { Walk(folder, sub, buffer, anySize, counts); });
}

// Folders still to list, by path. A folder counts as pending from being queued until it has been
// listed, so the walk is over when none is pending.
class FolderQueue {
 public:
  explicit FolderQueue(std::string root) { folders_.push_back(std::move(root)); }

  bool Take(std::string& path) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !folders_.empty() || pending_ == 0; });
    if (folders_.empty()) return false;
    path = std::move(folders_.front());
    folders_.pop_front();
    return true;
  }

  void Put(std::vector<std::string>& paths) {
    if (paths.empty()) return;
    {
      const std::lock_guard lock(mutex_);
      pending_ += paths.size();
      for (std::string& path : paths) folders_.push_back(std::move(path));
    }
    paths.clear();
    changed_.notify_all();
  }

  void Done() {
    bool over = false;
    {
      const std::lock_guard lock(mutex_);
      over = --pending_ == 0;
    }
    if (over) changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> folders_;
  size_t pending_ = 1;
};

void Work(FolderQueue& queue, bool anySize, Counts& counts) {
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kSizeLimit);
  std::string path;
  std::vector<std::string> found;
  while (queue.Take(path)) {
    ListFolder(AT_FDCWD, path.c_str(), buffer.get(), anySize, counts,
               [&](int, const char* sub) { found.push_back(path + '/' + sub); });
    // Subfolders are queued before this folder stops pending, so the count never touches zero
    // while work remains.
    queue.Put(found);
    queue.Done();
  }
}

Counts WalkInParallel(const char* root, unsigned threads, bool anySize) {
  FolderQueue queue(root);
  std::vector<Counts> counts(threads);
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back(Work, std::ref(queue), anySize, std::ref(counts[i]));
  }
  Counts total;
  for (unsigned i = 0; i < threads; ++i) {
    workers[i].join();
    total.Add(counts[i]);
  }
  return total;
}

int Usage() {
  std::fprintf(stderr, "usage: tarnwick_floor [--any-size] [--threads N] FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool anySize = argc > 1 && std::strcmp(argv[1], "--any-size") == 0;
  if (anySize) {
    --argc;
    ++argv;
  }
  unsigned threads = 0;
  if (argc == 4 && std::strcmp(argv[1], "--threads") == 0) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || value < 1 || value > 256) return Usage();
    threads = static_cast<unsigned>(value);
  } else if (argc != 2) {
    return Usage();
  }
  const char* root = argv[argc - 1];
  Counts counts;
  if (threads == 0) {
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kSizeLimit);
    Walk(AT_FDCWD, root, buffer.get(), anySize, counts);
  } else {
    counts = WalkInParallel(root, threads, anySize);
  }
  std::printf("folders %llu\nfiles_read %llu\nfiles_skipped %llu\nbytes_read %llu\n",
              static_cast<unsigned long long>(counts.Folders),
              static_cast<unsigned long long>(counts.FilesRead),
              static_cast<unsigned long long>(counts.FilesSkipped),
              static_cast<unsigned long long>(counts.Bytes));
  return counts.Folders > 0 ? 0 : 1;
}
