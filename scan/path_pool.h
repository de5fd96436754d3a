#pragma once
// The paths of the files a report's lists name, each kept once in one pool as the reports write it
// (a control byte as the stand-in, platform::PrintableName), with whether it needs the quotes of a
// list field: both worked out once per file, not once per record that names the file. A list of
// paths joined by ';' is one field, quoted as a whole when any of its paths needs it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/give_back.h"

namespace tarnwick {

class PathPool {
 public:
  // The index of path. The records of a file come one after another: a path given again at once
  // is the one given before, without a search. A path met again later is kept again.
  uint32_t Index(std::string_view path) {
    if (ends_.empty() || last_ != path) {
      last_.assign(path);
      platform::ForEachPrintablePiece(path, [this](std::string_view piece) {
        text_.insert(text_.end(), piece.begin(), piece.end());
      });
      ends_.push_back(text_.size());
      quoted_.push_back(platform::NeedsQuotes(Text(static_cast<uint32_t>(ends_.size() - 1)),
                                              platform::kListFieldSpecials));
    }
    return static_cast<uint32_t>(ends_.size() - 1);
  }
  std::string_view Text(uint32_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_.data() + begin, ends_[index] - begin);
  }
  bool NeedsQuotes(uint32_t index) const { return quoted_[index]; }
  void Clear() {
    GiveBack(text_);
    GiveBack(ends_);
    GiveBack(quoted_);
    GiveBack(last_);
  }

  // Calls append(piece) with the pieces of a list field of the paths that forEach(visit) visits
  // (visit(index) for each, in order): the paths joined by ';', quoted as a whole when one of them
  // needs it.
  template <class ForEach, class Append>
  void FormList(ForEach&& forEach, Append&& append) const {
    bool quoted = false;
    forEach([&quoted, this](uint32_t path) { quoted = quoted || quoted_[path]; });
    if (quoted) append(std::string_view("\""));
    bool first = true;
    forEach([&](uint32_t path) {
      if (!first) append(std::string_view(";"));
      first = false;
      platform::AppendFieldText(Text(path), quoted, append);
    });
    if (quoted) append(std::string_view("\""));
  }

 private:
  std::vector<char> text_;
  std::vector<size_t> ends_;  // path i is text_[ends_[i - 1], ends_[i])
  std::vector<bool> quoted_;
  std::string last_;  // the path last given, as given
};

}  // namespace tarnwick
