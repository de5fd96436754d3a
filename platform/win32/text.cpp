#include <algorithm>
#include <climits>

#include "platform/text.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

constexpr DWORD kCompareFlags = NORM_IGNORECASE;

int Length(std::string_view text) {
  return static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
}

// Plain byte order, for the case the system cannot compare at all.
int ByteCompare(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

struct TextComparer::Impl {};

TextComparer::TextComparer() = default;
TextComparer::~TextComparer() = default;

int TextComparer::Compare(std::string_view a, std::string_view b) const {
  const int result =
      CompareStringA(LOCALE_USER_DEFAULT, kCompareFlags, a.data(), Length(a), b.data(), Length(b));
  if (result == 0) return ByteCompare(a, b);
  return result - CSTR_EQUAL;
}

std::string TextComparer::SortKey(std::string_view text) const {
  // An empty source length is refused by LCMapStringA; the empty text goes in NUL-terminated.
  const char* source = text.empty() ? "" : text.data();
  const int sourceLength = text.empty() ? -1 : Length(text);
  const DWORD flags = LCMAP_SORTKEY | kCompareFlags;
  const int size = LCMapStringA(LOCALE_USER_DEFAULT, flags, source, sourceLength, nullptr, 0);
  if (size <= 0) return std::string(text);
  std::string key(static_cast<size_t>(size), '\0');
  const int written =
      LCMapStringA(LOCALE_USER_DEFAULT, flags, source, sourceLength, key.data(), size);
  if (written <= 0) return std::string(text);
  key.resize(static_cast<size_t>(written));
  // The key ends in a NUL that carries no order.
  if (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

void TextComparer::AppendSortKey(std::string_view text, std::string& key) const {
  key += SortKey(text);
}

}  // namespace tarnwick::platform
