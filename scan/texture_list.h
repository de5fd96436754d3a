#pragma once
// The texture list behind "tarnwick_t.csv": every texture name met, once for names that compare
// equal under the locale-aware, case-insensitive comparison, in ascending order, each in the
// spelling met first in the walk.
//
// A scan's workers add the spellings their blocks may first hold, with their sort keys and their
// places in the walk, any number of them at once and in any order (SharedTexts, by key): for each
// key the list keeps the spelling of the lowest place. Most additions find their key with a lower
// place already, which takes no lock. The list is put in order once, when it is read.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/textfile.h"
#include "scan/guid_places.h"
#include "scan/ordered_work.h"
#include "scan/shared_texts.h"
#include "scan/tagged_table.h"

namespace tarnwick {

class TextureList {
  // A key's spelling: the one met at the lowest place added so far. The place is read without the
  // key's lock, and written, with the name, under it.
  struct Spelling {
    std::atomic<uint64_t> Place{0};  // block << 32 | index
    const char* Name = nullptr;
    uint32_t Length = 0;
  };

 public:
  // An entry of the list: a key with its spelling. It stays where it is for the list's life.
  using Entry = SharedTexts<Spelling>::Item;

  // The scan's door, from any number of threads at once: name met at place, with its sort key
  // (platform::TextComparer::SortKey). Equal keys are what the comparison takes as equal names,
  // so the list is the same however its names came.
  void AddAt(std::string_view name, std::string_view key, WalkPlace place);

  // The door of one thread that meets the names in walk order, each call a later place. A name
  // whose letter case alone is new costs one comparison; any other new name its sort key. A caller
  // that meets names many times over adds each spelling once.
  void Add(std::string_view name);
  // The same for a name whose sort key the caller made.
  void AddWithKey(std::string_view name, std::string_view key);

  size_t Size() const { return keys_.Size(); }
  // Once no thread adds any more: the entries put in order, on any one thread, for the reads below
  // (which otherwise put them in order themselves).
  void Order();
  // Calls visit(name), name a std::string_view, for every entry in ascending order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    if (ordered_.size() == keys_.Size()) {
      for (const Item* item : ordered_) visit(NameOf(*item));
      return;
    }
    for (const Item* item : Ascending()) visit(NameOf(*item));
  }
  // Every entry as a line of out, ascending; the lines formed in pieces by that many threads,
  // spinning as spin says when idle, and written in order.
  static constexpr size_t kPiece = 4096;
  void WriteEntries(platform::TextFile& out, Threads threads = 1, Spin spin = {}) const;
  void Clear();

 private:
  using Item = Entry;
  Item* Keep(std::string_view name, std::string_view key, WalkPlace place);
  static std::string_view NameOf(const Item& item) { return {item.Held.Name, item.Held.Length}; }
  static uint64_t HashOf(std::string_view text);
  // Keeps name at place when it comes before the entry's spelling; under the key's lock.
  void LowerLocked(Item& item, uint64_t hash, std::string_view name, uint64_t at);
  // The entries in the order of their keys. The list is read once, at the end of a scan, so it
  // is put in order then rather than kept in order through every addition.
  std::vector<const Item*> Ascending() const;

  SharedTexts<Spelling> keys_;        // the sort keys, each with its spelling
  std::vector<const Item*> ordered_;  // by Order

  // The one-thread door's own: the places it gives, and a name folded to lower case (ASCII
  // letters) with the entry its first spelling gave, since a name met again in other letter case
  // is nearly always equal to it, and one comparison costs a fraction of a sort key.
  struct Fold {
    uint32_t At = 0;  // in foldPool_
    uint32_t Length = 0;
    const Item* Listed = nullptr;
  };
  platform::TextComparer comparer_;
  WalkPlace next_{0, 0};
  std::vector<char> foldPool_;
  std::vector<Fold> folds_;
  TaggedTable byFold_;
  std::string folded_;  // the name Add folds, its memory reused
};

}  // namespace tarnwick
