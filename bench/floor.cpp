// The floor of the scan: only the work that no program doing the same job can avoid, on the same
// tree. It lists every folder once (texture folders included, as they lie in the tree), enters
// subfolders not beginning with ".", and reads every file matching *.bgl (any letter case) that
// is shorter than 720,896 bytes, whole, in one read. No parsing, no reports.
//
//   tarnwick_floor FOLDER
//
// Prints the counts on the standard output. A bench tool: plain POSIX calls.

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr off_t kSizeLimit = 0xB0000;

struct Counts {
  uint64_t Folders = 0;
  uint64_t FilesRead = 0;
  uint64_t FilesSkipped = 0;
  uint64_t Bytes = 0;
};

bool IsBglName(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".bgl") == 0;
}

void ReadFile(int folder, const char* name, unsigned char* buffer, Counts& counts) {
  const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < kSizeLimit) {
    const ssize_t got = read(fd, buffer, static_cast<size_t>(info.st_size));
    if (got > 0) counts.Bytes += static_cast<uint64_t>(got);
    ++counts.FilesRead;
  } else {
    ++counts.FilesSkipped;
  }
  close(fd);
}

void Walk(int parent, const char* name, unsigned char* buffer, Counts& counts) {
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
      if (entry->d_name[0] != '.') Walk(fd, entry->d_name, buffer, counts);
    } else if (IsBglName(entry->d_name)) {
      ReadFile(fd, entry->d_name, buffer, counts);
    }
  }
  closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarnwick_floor FOLDER\n");
    return 2;
  }
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kSizeLimit);
  Counts counts;
  Walk(AT_FDCWD, argv[1], buffer.get(), counts);
  std::printf("folders %llu\nfiles_read %llu\nfiles_skipped %llu\nbytes_read %llu\n",
              static_cast<unsigned long long>(counts.Folders),
              static_cast<unsigned long long>(counts.FilesRead),
              static_cast<unsigned long long>(counts.FilesSkipped),
              static_cast<unsigned long long>(counts.Bytes));
  return counts.Folders > 0 ? 0 : 1;
}
