#pragma once
// The GUID occurrence tally behind "tarnwick_g.csv": one entry per distinct GUID, in the order
// first met, each with the paths of the files that hold it, once per record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/textfile.h"

namespace tarnwick {

class GuidTally {
 public:
  // Counts one record with this GUID in the file at path. GUIDs that differ only in the case of
  // ASCII letters are one entry, which keeps the spelling first met.
  void Add(const std::string& guid, const std::string& path);

  size_t Size() const { return entries_.size(); }
  // Entry index (0 = first met) as its report line: GUID + "," + count + "," + paths joined
  // by ";".
  std::string EntryText(size_t index) const;
  // Every entry as a line of out, first met first.
  void WriteEntries(platform::TextFile& out) const;
  void Clear();

 private:
  struct Entry {
    std::string Guid;
    std::vector<uint32_t> Paths;  // indexes into paths_, one per record; the count is its size
  };
  uint32_t PathIndex(const std::string& path);
  template <class Append>
  void FormEntry(const Entry& entry, Append&& append) const;

  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;  // by the GUID in upper case
  // Each file's path once: the records of a file are tallied one after another.
  std::vector<std::string> paths_;
};

}  // namespace tarnwick
