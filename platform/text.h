#pragma once
// The locale-aware, case-insensitive comparison of the user's default locale.

#include <memory>
#include <string>
#include <string_view>

namespace tarnwick::platform {

class TextComparer {
 public:
  // Windows: CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE). POSIX: ICU's collator for the
  // user's locale (LC_ALL, LC_COLLATE, LANG; root when unset) at secondary strength, on text
  // decoded from Windows-1252.
  TextComparer();
  ~TextComparer();
  TextComparer(const TextComparer&) = delete;
  TextComparer& operator=(const TextComparer&) = delete;

  // <0, 0 or >0.
  int Compare(std::string_view a, std::string_view b) const;
  // A byte string whose plain byte order (and equality) agrees with Compare.
  std::string SortKey(std::string_view text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick::platform
