#pragma once
// The paths of the files that a report's lists name, by block number (a file's place in the walk),
// each kept once as the reports write it (a control byte as the stand-in, platform::PrintableName),
// with whether it needs the quotes of a list field: both worked out once per file, not once per
// record that names the file. A list of paths joined by ';' is one field, quoted as a whole when
// any of its paths needs it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/give_back.h"

namespace tarnwick {

class BlockPaths {
 public:
  // The path of block; blocks are given in ascending order, each once.
  void Set(uint32_t block, std::string_view path) {
    if (byBlock_.size() <= block) byBlock_.resize(block + size_t{1}, kNone);
    byBlock_[block] = static_cast<uint32_t>(ends_.size());
    platform::ForEachPrintablePiece(path, [this](std::string_view piece) {
      text_.insert(text_.end(), piece.begin(), piece.end());
    });
    ends_.push_back(text_.size());
    quoted_.push_back(
        platform::NeedsQuotes(TextAt(ends_.size() - 1), platform::kListFieldSpecials));
  }
  // The blocks up to the last one given to Set.
  size_t Blocks() const { return byBlock_.size(); }
  // Of a block given to Set.
  std::string_view Text(uint32_t block) const { return TextAt(byBlock_[block]); }
  bool NeedsQuotes(uint32_t block) const { return quoted_[byBlock_[block]]; }
  void Clear() {
    GiveBack(text_);
    GiveBack(ends_);
    GiveBack(quoted_);
    GiveBack(byBlock_);
  }

  // Calls append(piece) with the pieces of a list field of the blocks' paths that forEach(visit)
  // visits (visit(block) for each, in order): the paths joined by ';', quoted as a whole when one
  // of them needs it.
  template <class ForEach, class Append>
  void FormList(ForEach&& forEach, Append&& append) const {
    bool quoted = false;
    forEach([&quoted, this](uint32_t block) { quoted = quoted || NeedsQuotes(block); });
    if (quoted) append(std::string_view("\""));
    bool first = true;
    forEach([&](uint32_t block) {
      if (!first) append(std::string_view(";"));
      first = false;
      platform::AppendFieldText(Text(block), quoted, append);
    });
    if (quoted) append(std::string_view("\""));
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  std::string_view TextAt(size_t path) const {
    const size_t begin = path == 0 ? 0 : ends_[path - 1];
    return std::string_view(text_.data() + begin, ends_[path] - begin);
  }

  std::vector<char> text_;
  std::vector<size_t> ends_;  // path i is text_[ends_[i - 1], ends_[i])
  std::vector<bool> quoted_;
  std::vector<uint32_t> byBlock_;  // each block's path, kNone for a block without one
};

}  // namespace tarnwick
