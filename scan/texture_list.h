#pragma once
// The texture list behind "tarnwick_t.csv": every texture name met, once for names that compare
// equal under the locale-aware, case-insensitive comparison, in ascending order, each in the
// spelling met first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/textfile.h"
#include "scan/tagged_table.h"

namespace tarnwick {

class TextureList {
 public:
  // A name whose letter case alone is new costs one comparison; any other new name its sort key.
  // A caller that meets names many times over adds each spelling once.
  void Add(std::string_view name);
  // The same for a name whose sort key (platform::TextComparer::SortKey) the caller made, as a
  // worker of a threaded scan does for the names its block may first hold. Equal keys are what
  // the comparison takes as equal names, so the list is the same however its names came.
  void AddWithKey(std::string_view name, std::string_view key);

  size_t Size() const { return entries_.size(); }
  // Calls visit(name), name a std::string_view, for every entry in ascending order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const uint32_t entry : Ascending()) visit(TextOf(entries_[entry].Name));
  }
  // Every entry as a line of out, ascending.
  void WriteEntries(platform::TextFile& out) const;
  void Clear();

 private:
  // A text in pool_: the list's texts live in a few large blocks, dropped in one step.
  struct Text {
    uint32_t At = 0;
    uint32_t Length = 0;
  };
  struct Entry {
    Text Key;   // the sort key: keys order and match exactly as the comparison does
    Text Name;  // the spelling met first
  };
  // A name folded to lower case (ASCII letters) and the entry its first spelling gave: a name met
  // again in other letter case is nearly always equal to it, and one comparison costs a fraction
  // of a sort key.
  struct Fold {
    Text Folded;
    uint32_t Entry = 0;
  };
  std::string_view TextOf(Text text) const { return {pool_.data() + text.At, text.Length}; }
  Text Store(std::string_view text);
  // The entry with that sort key, made with that spelling when there is none yet.
  uint32_t EntryOf(std::string_view key, std::string_view name);
  // The entries in the order of their keys. The list is read once, at the end of a scan, so it
  // is put in order then rather than kept in order through every addition.
  std::vector<uint32_t> Ascending() const;

  platform::TextComparer comparer_;
  std::vector<char> pool_;
  std::vector<Entry> entries_;
  std::vector<Fold> folds_;
  TaggedTable byKey_;   // entries_ by their keys
  TaggedTable byFold_;  // folds_ by their folded names
  std::string folded_;  // the name Add folds, its memory reused
};

}  // namespace tarnwick
