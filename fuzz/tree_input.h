#pragma once
// The input of the scan target: a small tree, described in bytes that a fuzzer can change piece by
// piece. Options, then entries, each after kEntrySeparator:
//
//   KIND PATH '\n' BODY
//
// KIND is one byte: 'f' a file holding BODY; 'h' the same, made 4 GiB long (sparse, so nothing is
// written but BODY); 'd' a folder; 'l' a symbolic link whose target is BODY, a relative path
// without a part "..", so that it cannot lead out of its folder. PATH is relative, its parts
// separated by '/' (a folder's may end in one), none empty, "." or "..", none holding a NUL. A PATH
// "reports/NAME" lies in the report folder (not a long file, and never the report set's journal,
// whose names a run would act on); any other PATH lies in the tree. BODY runs to the next
// separator. Entries are taken in order, the folders that hold them made as needed; an entry is
// left out when it breaks these rules, when an earlier entry took its place, or when an earlier
// entry that is not a folder took a folder of its path; so is every entry after the first
// kMostEntries, and every entry that would make the tree hold more than kMostFolders folders (a
// scan's cost grows with the folders it lists, twice per input, and a fuzzer that is let make
// more soon makes inputs of fifty folders and nothing in them).
//
// The options are the bytes before the first separator; of the first, bit 0: the summary names
// every path; bit 1: the reports show the tree below another root; bit 2: the reports are written
// to the report folder as the program writes them to the current folder; bit 3: the threaded scan
// reads every file in pages.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::fuzz {

inline constexpr std::string_view kEntrySeparator = "\n==>";
inline constexpr size_t kMostEntries = 32;
inline constexpr size_t kMostFolders = 16;

enum class EntryKind : char { File = 'f', LongFile = 'h', Folder = 'd', Link = 'l' };

struct TreeEntry {
  EntryKind Kind = EntryKind::File;
  std::string Path;
  std::string Body;
};

struct TreeInput {
  bool EveryPath = false;
  bool OtherRoot = false;
  bool ToTheFolder = false;
  bool Paged = false;
  std::vector<TreeEntry> Entries;

  static TreeInput Parse(std::string_view bytes);
  // The bytes Parse reads back as this input; for the seeds, whose bodies hold no separator.
  std::string Bytes() const;
};

// What an input's entries make: by place ("reports/NAME" in the report folder, any other relative
// path in the tree), each entry taken and each folder that holds one.
struct PlacedEntry {
  EntryKind Kind = EntryKind::Folder;
  std::string Body;  // of a file, or a link's target
};
using Placed = std::map<std::string, PlacedEntry>;
Placed PlaceEntries(const TreeInput& input);

// Makes the places of input after input on disk, below a tree folder and a report folder. The
// places of the input before are known, so only what differs is removed and made; the result is
// what making them anew gives, but for the order the folders were filled in, which the scan does
// not show.
class TreeMaker {
 public:
  TreeMaker(std::filesystem::path tree, std::filesystem::path reports);
  // False when the host did not let the folders be made.
  bool Make(const Placed& places);
  // Something else wrote to the report folder: it is made anew with the next input.
  void ReportsChanged() { reportsChanged_ = true; }

 private:
  std::filesystem::path PathOf(const std::string& place) const;
  bool Reset();
  bool MakePlace(const std::string& place, const PlacedEntry& entry);

  std::filesystem::path tree_;
  std::filesystem::path reports_;
  bool known_ = false;  // made_ is what is on disk
  bool reportsChanged_ = false;
  Placed made_;
};

}  // namespace tarnwick::fuzz
