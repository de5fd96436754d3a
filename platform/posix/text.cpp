#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/cp1252.h"
#include "platform/text.h"

namespace tarnwick::platform {

namespace {
// The collation locale from the environment, as an ICU locale id: "de_DE.UTF-8@euro" gives
// "de_DE"; unset, "C" and "POSIX" give the root locale.
std::string CollationLocale() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string id(value);
    id = id.substr(0, id.find_first_of(".@"));
    if (id == "C" || id == "POSIX") return "";
    return id;
  }
  return "";
}

void Decode(std::string_view text, std::u16string& out) {
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = Cp1252ToUtf16(static_cast<uint8_t>(text[i]));
}

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int32_t Length(const std::u16string& s) {
  return static_cast<int32_t>(s.size());
}
}  // namespace

struct TextComparer::Impl {
  UCollator* collator = nullptr;
  // Scratch space for the decoded texts; the comparer serves one thread.
  mutable std::u16string left;
  mutable std::u16string right;

  ~Impl() {
    if (collator) ucol_close(collator);
  }
};

TextComparer::TextComparer() : impl_(std::make_unique<Impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string locale = CollationLocale();
  UCollator* collator = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) {
    if (collator) ucol_close(collator);
    return;  // ASCII case folding stands in
  }
  ucol_setStrength(collator, UCOL_SECONDARY);
  impl_->collator = collator;
}

TextComparer::~TextComparer() = default;

int TextComparer::Compare(std::string_view a, std::string_view b) const {
  if (!impl_->collator) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
      const auto x = static_cast<uint8_t>(FoldAscii(a[i]));
      const auto y = static_cast<uint8_t>(FoldAscii(b[i]));
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  Decode(a, impl_->left);
  Decode(b, impl_->right);
  const UCollationResult result =
      ucol_strcoll(impl_->collator, impl_->left.data(), Length(impl_->left), impl_->right.data(),
                   Length(impl_->right));
  return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

std::string TextComparer::SortKey(std::string_view text) const {
  if (!impl_->collator) {
    std::string key(text);
    for (char& c : key) c = FoldAscii(c);
    return key;
  }
  Decode(text, impl_->left);
  std::string key(64 + text.size() * 4, '\0');
  for (;;) {
    const int32_t needed =
        ucol_getSortKey(impl_->collator, impl_->left.data(), Length(impl_->left),
                        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (needed <= 0) return {};
    if (static_cast<size_t>(needed) <= key.size()) {
      key.resize(static_cast<size_t>(needed) - 1);  // without the terminating zero byte
      return key;
    }
    key.assign(static_cast<size_t>(needed), '\0');
  }
}

}  // namespace tarnwick::platform
