#pragma once
// The texture list behind "tarnwick_t.csv": every texture name met, once for names that compare
// equal under the locale-aware, case-insensitive comparison, in ascending order, each in the
// spelling met first.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "platform/textfile.h"

namespace tarnwick {

class TextureList {
 public:
  // Each call forms the name's sort key: a caller that meets names many times over adds each
  // spelling once.
  void Add(const std::string& name);

  size_t Size() const { return byKey_.size(); }
  // Calls visit(name) for every entry in ascending order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Entry* entry : Ascending()) visit(entry->second);
  }
  // Every entry as a line of out, ascending.
  void WriteEntries(platform::TextFile& out) const;
  void Clear();

 private:
  using Entry = std::pair<const std::string, std::string>;
  // The entries in the order of their keys. The list is read once, at the end of a scan, so it
  // is put in order then rather than kept in order through every addition.
  std::vector<const Entry*> Ascending() const;

  platform::TextComparer comparer_;
  // Sort key -> the spelling met first. Keys order and match exactly as the comparison does.
  std::unordered_map<std::string, std::string> byKey_;
  // Names folded to lower case (ASCII letters) -> the spelling of an entry that one of them
  // gave: a name met again in other letter case is nearly always equal to it, and one comparison
  // costs a fraction of a sort key.
  std::unordered_map<std::string, const std::string*> byFolded_;
};

}  // namespace tarnwick
