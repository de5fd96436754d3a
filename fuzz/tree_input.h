#pragma once
// The input of the scan target: a small tree, described in bytes that a fuzzer can change piece by
// piece. Options, then entries, each after kEntrySeparator:
//
//   KIND PATH '\n' BODY
//
// KIND is one byte: 'f' a file holding BODY; 'h' the same, made 4 GiB long (sparse, so nothing is
// written but BODY); 'd' a folder; 'l' a symbolic link whose target is BODY, a relative path
// without a part "..", so that it cannot lead out of its tree. PATH is relative, its parts
// separated by '/' (a folder's may end in one), none empty, "." or "..", none holding a NUL. A PATH
// "reports/NAME" lies in the report folder (not a long file, and never the report set's journal,
// whose names a run would act on); any other PATH lies in the tree. BODY runs to the next
// separator. An entry that breaks these rules, or whose place is taken by an earlier entry or
// lies below a file, is left out; so is every entry after the first kMostEntries.
//
// The options are the bytes before the first separator; of the first, bit 0: the summary names
// every path; bit 1: the reports show the tree below another root; bit 2: the reports are written
// to the report folder as the program writes them to the current folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::fuzz {

inline constexpr std::string_view kEntrySeparator = "\n==>";
inline constexpr size_t kMostEntries = 32;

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
  std::vector<TreeEntry> Entries;

  static TreeInput Parse(std::string_view bytes);
  // The bytes Parse reads back as this input; for the seeds, whose bodies hold no separator.
  std::string Bytes() const;
  // Makes the tree and the report folder anew, both emptied first. False when the host did not
  // let them be made.
  bool Make(const std::filesystem::path& tree, const std::filesystem::path& reports) const;
};

}  // namespace tarnwick::fuzz
