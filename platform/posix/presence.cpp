#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/name_case.h"
#include "platform/presence.h"
#include "platform/utf8.h"

namespace tarnwick::platform {

namespace {
// No system call takes a longer path, and the folder resolution takes a step per separator.
constexpr size_t kLongestPath = 4096;

enum class Kind : uint8_t { Missing, Folder, File };

Kind KindOf(const std::string& path) {
  struct stat info;
  if (stat(path.empty() ? "." : path.c_str(), &info) != 0) return Kind::Missing;
  return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
}

// What an entry is, following links; the entry type spares a query for most entries.
Kind KindOf(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return Kind::Folder;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return Kind::File;
  struct stat info;
  if (fstatat(dirfd(dir), entry.d_name, &info, 0) != 0) return Kind::Missing;
  return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
}

// An empty folder stands for the current one: a relative path stays relative, so the current
// folder's length never matters.
std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// The host ran short of something a listing needs: the same question may be answered later.
bool IsShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM;
}

struct ReadOutcome {
  bool Opened = false;
  int Error = 0;  // 0: read whole
  // The folder's entries cannot be told now: it could not be opened for want of resources, or
  // its reading broke off. A folder that does not exist or may not be read can be told.
  bool Unanswerable() const { return Error != 0 && (Opened || IsShortage(Error)); }
};

// Calls visit(dir, entry) for every entry of the folder.
template <class Visit>
ReadOutcome ReadFolder(const std::string& folder, Visit&& visit) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {false, errno};
  ReadOutcome outcome{true, 0};
  for (;;) {
    errno = 0;  // readdir tells its end from a failure by errno alone
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      outcome.Error = errno;
      break;
    }
    visit(dir, *entry);
  }
  closedir(dir);
  return outcome;
}

uint64_t HashOf(std::string_view folded) {
  return std::hash<std::string_view>{}(folded);
}

// A name as Windows matches it (FoldName); the ASCII names of most lookups without an allocation.
class Folded {
 public:
  explicit Folded(std::string_view name) {
    if (name.size() <= inline_.size() && IsAscii(name)) {
      for (size_t i = 0; i < name.size(); ++i) inline_[i] = AsciiUpper(name[i]);
      text_ = std::string_view(inline_.data(), name.size());
    } else {
      FoldName(name, spare_);
      text_ = spare_;
    }
  }
  Folded(const Folded&) = delete;
  Folded& operator=(const Folded&) = delete;
  std::string_view Text() const { return text_; }

 private:
  std::array<char, 256> inline_;
  std::string spare_;
  std::string_view text_;
};

// One folder's entries, but "." and "..", by their names as Windows matches them: one pool of
// their texts and an open-addressing index, at most three quarters full, of slots that hold an
// entry's index + 1 (0 for a free slot) and the high half of its folded name's hash, which also
// places it. An ASCII name is kept as it is and folded when compared (the upper case of its
// letters); any other name keeps its folded form beside it in the pool. Built once, then only
// read.
class NameIndex {
 public:
  // The folder's listing; the index holds nothing when it cannot be read.
  ReadOutcome Read(const std::string& folder) {
    std::vector<uint32_t> tags;
    std::string folded;
    const ReadOutcome read = ReadFolder(folder, [&](DIR* dir, const dirent& found) {
      const std::string_view name = found.d_name;
      if (name == "." || name == "..") return;
      FoldName(name, folded);
      const bool apart = !IsAscii(name);
      const size_t bytes = name.size() + (apart ? 2 + folded.size() : 0);
      if (name.size() > UINT16_MAX || folded.size() > UINT16_MAX ||
          pool_.size() + bytes > UINT32_MAX) {
        return;  // far beyond any file system's names: not a name a lookup could ask for
      }
      entries_.push_back({static_cast<uint32_t>(pool_.size()), static_cast<uint16_t>(name.size()),
                          KindOf(dir, found), apart});
      pool_.insert(pool_.end(), name.begin(), name.end());
      if (apart) {
        const auto length = static_cast<uint16_t>(folded.size());
        pool_.push_back(static_cast<char>(length & 0xFF));
        pool_.push_back(static_cast<char>(length >> 8));
        pool_.insert(pool_.end(), folded.begin(), folded.end());
      }
      tags.push_back(TagOf(HashOf(folded)));
    });
    pool_.shrink_to_fit();
    entries_.shrink_to_fit();
    Place(tags);
    return read;
  }

  // Calls match(kind, name) for each entry whose folded name is folded (hash: HashOf(folded))
  // until it returns true; whether one did.
  template <class Match>
  bool Find(std::string_view folded, uint64_t hash, Match&& match) const {
    if (slots_.empty()) return false;
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = TagOf(hash);
    for (size_t at = tag & mask; slots_[at].Entry != 0; at = (at + 1) & mask) {
      if (slots_[at].Tag != tag) continue;
      const Entry& entry = entries_[slots_[at].Entry - 1];
      if (FoldsTo(entry, folded) && match(entry.What, NameOf(entry))) return true;
    }
    return false;
  }

  // Calls visit(kind, name) for each entry, in the order read.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Entry& entry : entries_) visit(entry.What, NameOf(entry));
  }

  size_t Size() const { return entries_.size(); }
  std::string_view NameAt(uint32_t number) const { return NameOf(entries_[number]); }
  Kind KindAt(uint32_t number) const { return entries_[number].What; }
  size_t Bytes() const {
    return pool_.capacity() + entries_.capacity() * sizeof(Entry) +
           slots_.capacity() * sizeof(Slot);
  }

 private:
  struct Entry {
    uint32_t At = 0;  // of the name in pool_
    uint16_t Length = 0;
    Kind What = Kind::Missing;
    bool Apart = false;  // the folded form follows the name: a 16-bit length, then its bytes
  };
  struct Slot {
    uint32_t Entry = 0;  // entry + 1; 0: free
    uint32_t Tag = 0;
  };

  static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

  std::string_view NameOf(const Entry& entry) const {
    return std::string_view(pool_.data() + entry.At, entry.Length);
  }

  bool FoldsTo(const Entry& entry, std::string_view folded) const {
    const char* name = pool_.data() + entry.At;
    if (entry.Apart) {
      const char* length = name + entry.Length;
      const size_t size = static_cast<uint8_t>(length[0]) |
                          static_cast<size_t>(static_cast<uint8_t>(length[1])) << 8;
      return size == folded.size() && std::memcmp(length + 2, folded.data(), size) == 0;
    }
    if (entry.Length != folded.size()) return false;
    for (size_t i = 0; i < folded.size(); ++i) {
      if (AsciiUpper(name[i]) != folded[i]) return false;
    }
    return true;
  }

  void Place(const std::vector<uint32_t>& tags) {
    if (tags.empty()) return;
    size_t size = 4;
    while (4 * tags.size() > 3 * size) size *= 2;
    slots_.assign(size, Slot{});
    const size_t mask = size - 1;
    for (size_t i = 0; i < tags.size(); ++i) {
      size_t at = tags[i] & mask;
      while (slots_[at].Entry != 0) at = (at + 1) & mask;
      slots_[at] = {static_cast<uint32_t>(i + 1), tags[i]};
    }
  }

  std::vector<char> pool_;
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
};

// The folders that each folder of from holds under name, compared as Windows compares names;
// unknown is set to the host's code where a folder could not be told.
std::vector<std::string> SubfoldersNamed(const std::vector<std::string>& from,
                                         std::string_view name, int& unknown) {
  const Folded wanted(name);
  std::vector<std::string> found;
  std::string folded;
  for (const std::string& folder : from) {
    const ReadOutcome read = ReadFolder(folder, [&](DIR* dir, const dirent& entry) {
      FoldName(entry.d_name, folded);
      if (folded == wanted.Text() && KindOf(dir, entry) == Kind::Folder) {
        found.push_back(Join(folder, entry.d_name));
      }
    });
    if (read.Unanswerable()) unknown = read.Error;
  }
  return found;
}

// The real folders that a path which is no folder as written names without regard to letter
// case: from the longest leading part that is a folder as written, each further part matched
// among the folders found so far ("." and ".." as the listings hold them; a doubled separator
// adds nothing).
std::vector<std::string> RealFolders(std::string_view path, int& unknown) {
  size_t rest = 0;
  std::string base;  // empty: the current folder
  for (size_t end = path.size(); end > 0;) {
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos) break;
    base.assign(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
    rest = slash + 1;
    if (slash == 0 || KindOf(base) == Kind::Folder) break;
    base.clear();
    rest = 0;
    end = slash;
  }
  std::vector<std::string> folders{base};
  while (rest < path.size() && !folders.empty()) {
    const size_t slash = std::min(path.find('/', rest), path.size());
    if (slash > rest) {
      folders = SubfoldersNamed(folders, path.substr(rest, slash - rest), unknown);
    }
    rest = slash + 1;
  }
  return folders;
}
}  // namespace

// The files of a listing that have an extension, by the hash of their folded stem (up to the last
// '.'): eight bytes a file, the names themselves the listing's. A question folds its own stem and
// extension once; the candidates of its hash are told apart by folding theirs.
class StemIndex {
 public:
  void Add(const NameIndex& folder, uint32_t number, std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return;
    entries_.push_back(
        {static_cast<uint32_t>(HashOf(Folded(name.substr(0, dot)).Text())), number, &folder});
  }
  void Sort() {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.Hash < b.Hash; });
    // The first entry of each run of hashes that share their top bits, so that a question
    // goes straight to its run.
    while ((size_t{1} << bits_) < entries_.size()) ++bits_;
    starts_.assign((size_t{1} << bits_) + 1, 0);
    for (const Entry& entry : entries_) ++starts_[Bucket(entry.Hash) + 1];
    for (size_t b = 1; b < starts_.size(); ++b) starts_[b] += starts_[b - 1];
  }
  std::string OtherExtension(std::string_view name) const {
    const size_t dot = name.rfind('.');
    const Folded stem(name.substr(0, dot));
    const Folded extension(dot == std::string_view::npos ? std::string_view()
                                                         : name.substr(dot + 1));
    const auto hash = static_cast<uint32_t>(HashOf(stem.Text()));
    if (entries_.empty()) return {};
    const auto end = entries_.begin() + starts_[Bucket(hash) + 1];
    auto at = std::lower_bound(entries_.begin() + starts_[Bucket(hash)], end, hash,
                               [](const Entry& entry, uint32_t h) { return entry.Hash < h; });
    std::string_view first;
    for (; at != end && at->Hash == hash; ++at) {
      const std::string_view candidate = at->Folder->NameAt(at->Number);
      const size_t candidateDot = candidate.rfind('.');
      if (Folded(candidate.substr(0, candidateDot)).Text() != stem.Text() ||
          Folded(candidate.substr(candidateDot + 1)).Text() == extension.Text()) {
        continue;
      }
      // The first in the folder's listing order.
      if (first.empty() || CompareListingOrder(candidate, first) < 0) first = candidate;
    }
    return std::string(first);
  }

 private:
  struct Entry {
    uint32_t Hash = 0;  // of the folded stem, its low half
    uint32_t Number = 0;
    const NameIndex* Folder = nullptr;
  };
  size_t Bucket(uint32_t hash) const { return bits_ == 0 ? 0 : hash >> (32 - bits_); }
  std::vector<Entry> entries_;
  unsigned bits_ = 0;
  std::vector<uint32_t> starts_;  // of each bucket's entries, and their end
};

// What a folder's questions are answered from: the listings of the real folders that its path
// names, taken at the first question.
struct PresenceFolder::Listing {
  // The path names a folder as written: that folder alone, and a name that exists in it as
  // written is what it is.
  bool Exact = false;
  bool Readable = false;    // of the exact folder
  std::string ExactFolder;  // for a folder that can be searched but not read
  std::vector<NameIndex> Folders;
  // The host's code when the folders could not be told for want of resources: the listing is
  // then not kept.
  int Unknown = 0;

  explicit Listing(const std::string& asked) {
    // The folder part as it stands before a file name: one trailing separator is no part.
    const std::string path =
        asked.size() > 1 && asked.back() == '/' ? asked.substr(0, asked.size() - 1) : asked;
    if (path.size() >= kLongestPath || path.find('\0') != std::string::npos) return;
    if (path.empty() || KindOf(path) == Kind::Folder) {
      Exact = true;
      ExactFolder = path;
      const ReadOutcome read = Folders.emplace_back().Read(path);
      Readable = read.Opened;
      if (read.Unanswerable()) Unknown = read.Error;
      return;
    }
    for (const std::string& folder : RealFolders(path, Unknown)) {
      const ReadOutcome read = Folders.emplace_back().Read(folder);
      if (read.Unanswerable()) Unknown = read.Error;
    }
  }

  Presence Holds(std::string_view name, uint32_t& error) const {
    if (Exact && !Readable) return AskedByName(name, error);
    return HoldsFile(name) ? Presence::Present : Presence::Absent;
  }

  std::string SameStem(std::string_view name) const {
    if (Exact && !Readable) return {};
    std::call_once(stemsMade_, [this] {
      for (const NameIndex& folder : Folders) {
        for (uint32_t i = 0; i < folder.Size(); ++i) {
          if (folder.KindAt(i) == Kind::File) stems_.Add(folder, i, folder.NameAt(i));
        }
      }
      stems_.Sort();
    });
    return stems_.OtherExtension(name);
  }

 private:
  // The folder that can be searched but not read: the name's own query.
  Presence AskedByName(std::string_view name, uint32_t& error) const {
    struct stat info;
    if (stat(Join(ExactFolder, name).c_str(), &info) == 0) {
      return S_ISDIR(info.st_mode) ? Presence::Absent : Presence::Present;
    }
    if (!IsShortage(errno)) return Presence::Absent;
    error = static_cast<uint32_t>(errno);
    return Presence::Unknown;
  }

  bool HoldsFile(std::string_view name) const {
    const Folded folded(name);
    const uint64_t hash = HashOf(folded.Text());
    if (Exact) {
      // As a query of the path itself answers when the name exists as written, else whether any
      // file matches without regard to case.
      int asWritten = -1;
      bool anyFile = false;
      Folders.front().Find(folded.Text(), hash, [&](Kind what, std::string_view entry) {
        if (entry == name && what != Kind::Missing) {
          asWritten = what == Kind::File;
          return true;
        }
        anyFile = anyFile || what == Kind::File;
        return false;
      });
      return asWritten >= 0 ? asWritten == 1 : anyFile;
    }
    for (const NameIndex& folder : Folders) {
      if (folder.Find(folded.Text(), hash,
                      [](Kind what, std::string_view) { return what == Kind::File; })) {
        return true;
      }
    }
    return false;
  }

  // Made at the first SameStem: scans that never ask pay nothing. A call_once that fails (out of
  // memory) is tried again by the next call.
  mutable std::once_flag stemsMade_;
  mutable StemIndex stems_;
};

PresenceFolder::PresenceFolder(Key, std::string path, uint64_t serial)
    : path_(std::move(path)), serial_(serial) {}
PresenceFolder::~PresenceFolder() = default;

const PresenceFolder::Listing* PresenceFolder::Listed(uint32_t& error) const {
  if (const Listing* listing = listed_.load(std::memory_order_acquire)) return listing;
  // The first to ask lists the folder; whoever asks meanwhile waits here for that listing. A
  // listing that could not be made (out of memory, out of file handles) is made again at the next
  // question.
  const std::lock_guard<std::mutex> lock(listing_mutex_);
  if (!listing_) {
    auto made = std::make_unique<Listing>(path_);
    if (made->Unknown != 0) {
      error = static_cast<uint32_t>(made->Unknown);
      return nullptr;
    }
    listing_ = std::move(made);
    listed_.store(listing_.get(), std::memory_order_release);
  }
  return listing_.get();
}

namespace {
// Byte by byte: find_first_of would search its two bytes once per byte of the name.
bool IsFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || c == '\0') return false;
  }
  return true;
}
}  // namespace

Presence PresenceFolder::Holds(std::string_view name) const {
  if (!IsFileName(name)) return Presence::Absent;
  uint32_t error = 0;
  try {
    if (const Listing* listing = Listed(error)) {
      const Presence answer = listing->Holds(name, error);
      if (answer != Presence::Unknown) return answer;
    }
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  NoteUnknown(error);
  return Presence::Unknown;
}

void PresenceFolder::Prepare() const {
  uint32_t error = 0;
  try {
    Listed(error);  // a listing that cannot be made now is made again at the first question
  } catch (const std::bad_alloc&) {
    // likewise
  }
}

std::string PresenceFolder::UnknownReason() const {
  const uint32_t error = unknownError_.load(std::memory_order_relaxed);
  return error == 0 ? std::string() : std::strerror(static_cast<int>(error));
}

std::string PresenceFolder::SameStem(std::string_view name) const {
  if (!IsFileName(name)) return {};
  try {
    uint32_t error = 0;
    const Listing* listing = Listed(error);
    return listing ? listing->SameStem(name) : std::string();
  } catch (const std::bad_alloc&) {
    return {};  // a hint that cannot be formed is left out
  }
}

}  // namespace tarnwick::platform
