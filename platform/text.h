#pragma once
// The case-insensitive comparison of the user's default locale, as Windows sorts: the same answer
// on every host for the default (English, neutral) sort.

#include <memory>
#include <string>
#include <string_view>

namespace tarnwick::platform {

class TextComparer {
 public:
  // Windows: CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE). POSIX: the same comparison
  // built from Windows' sort weights (win_sort.h), for the default sort whatever the locale of
  // the environment.
  TextComparer();
  ~TextComparer();
  TextComparer(const TextComparer&) = delete;
  TextComparer& operator=(const TextComparer&) = delete;

  // <0, 0 or >0.
  int Compare(std::string_view a, std::string_view b) const;
  // A byte string whose plain byte order (and equality) agrees with Compare.
  std::string SortKey(std::string_view text) const;
  // The same key appended to key. Any number of threads may ask one comparer at once.
  void AppendSortKey(std::string_view text, std::string& key) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick::platform
