#include "platform/text.h"
#include "platform/win_sort.h"

namespace tarnwick::platform {

// Windows' default sort, the same on every POSIX host and for every locale of the environment:
// both hosts order and merge the same names the same way.
struct TextComparer::Impl {};

TextComparer::TextComparer() = default;
TextComparer::~TextComparer() = default;

int TextComparer::Compare(std::string_view a, std::string_view b) const {
  return WindowsCompare(a, b);
}

std::string TextComparer::SortKey(std::string_view text) const {
  return WindowsSortKey(text);
}

void TextComparer::AppendSortKey(std::string_view text, std::string& key) const {
  AppendWindowsSortKey(text, key);
}

}  // namespace tarnwick::platform
