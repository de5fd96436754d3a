#pragma once
// The GUID occurrence tally behind "tarnwick_g.csv": one entry per distinct GUID, in the order
// first met, each with the paths of the files that hold it, once per record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/textfile.h"
#include "scan/ordered_work.h"
#include "scan/path_pool.h"
#include "scan/tagged_table.h"

namespace tarnwick {

class GuidTally {
 public:
  // The tests' and benchmarks' door (the scan tallies by bytes, AddGuid below).
  // Counts one record with this GUID in the file at path. GUIDs that differ only in the case of
  // ASCII letters are one entry, which keeps the spelling first met.
  void Add(const std::string& guid, std::string_view path);
  // The same for a GUID given by its 16 bytes (in a Windows GUID's memory layout), whose text is
  // the upper-case registry form: formed only when the report is written.
  // A committer adds a file's GUIDs one after another with the same path, which is kept once.
  void AddGuid(const std::array<uint8_t, 16>& bytes, std::string_view path);

  size_t Size() const { return entries_.size(); }
  // The records tallied with the GUID of these bytes; 0 for a GUID never met.
  uint64_t CountOf(const std::array<uint8_t, 16>& bytes) const;
  // Entry index (0 = first met) as its report line: GUID + "," + count + "," + paths joined
  // by ";". The GUID and the path list are fields: each quoted when it needs to be, the list as a
  // whole when one of its paths holds '"', ',' or ';'.
  std::string EntryText(size_t index) const;
  // Every entry as a line of out, first met first.
  void WriteEntries(platform::TextFile& out) const;
  // The same, the lines formed in pieces of pieceSize entries by that many threads, spinning as
  // spin says when idle, and written in order.
  static constexpr size_t kPiece = 1024;
  void WriteEntries(platform::TextFile& out, unsigned threads, Spin spin,
                    size_t pieceSize = kPiece) const;
  void Clear();

 private:
  // The 32 hexadecimal digits of a GUID text, two to a byte, in the order written.
  using Key = std::array<uint8_t, 16>;
  static constexpr uint32_t kNone = UINT32_MAX;

  // A GUID takes 32 bytes here and 8 to 16 in slots_, a further record with it 8 in links_, and
  // its text is formed only when the report is written.
  struct Entry {
    Key Digits{};
    uint32_t FirstPath = 0;
    uint32_t Count = 0;
    uint32_t FirstLink = kNone;  // further paths, in links_, in the order met
    uint32_t LastLink = kNone;
  };
  struct Link {
    uint32_t Path;
    uint32_t Next;
  };

  uint32_t FindOrAddKey(const Key& digits);
  void Count(uint32_t entry, uint32_t path);
  // visit(path) for each path of the entry, in the order met.
  template <class Visit>
  void ForEachPath(const Entry& entry, Visit&& visit) const;
  template <class Append>
  void FormEntry(size_t index, Append&& append) const;

  std::deque<Entry> entries_;  // in blocks: growing never copies what is held
  TaggedTable slots_;          // entries_ by the digits' hash
  std::vector<Link> links_;
  // Spellings other than the upper-case registry form, by entry: rare, so kept aside.
  std::unordered_map<uint32_t, std::string> spellings_;
  // Texts that are not in the registry form at all, by their upper-case text.
  std::unordered_map<std::string, uint32_t> others_;
  // Each file's path once: the records of a file are tallied one after another.
  PathPool paths_;
};

}  // namespace tarnwick
