#pragma once
// The texture list behind "tarnwick_t.csv": every texture name met, once for names that compare
// equal under the locale-aware, case-insensitive comparison, in ascending order, each in the
// spelling met first.

#include <cstddef>
#include <map>
#include <string>
#include <unordered_set>

#include "platform/text.h"
#include "platform/textfile.h"

namespace tarnwick {

class TextureList {
 public:
  void Add(const std::string& name);

  size_t Size() const { return byKey_.size(); }
  // Calls visit(name) for every entry in ascending order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& [key, name] : byKey_) visit(name);
  }
  // Every entry as a line of out, ascending.
  void WriteEntries(platform::TextFile& out) const;
  void Clear();

 private:
  platform::TextComparer comparer_;
  // Sort key -> the spelling met first. Keys order and match exactly as the comparison does.
  std::map<std::string, std::string> byKey_;
  // Every spelling already added: a name met again, as most are, costs one hash lookup and no
  // sort key.
  std::unordered_set<std::string> handled_;
};

}  // namespace tarnwick
