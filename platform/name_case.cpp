/*
 * Folds names to upper case for matching and makes UTF-16 keys for ordering. Both take a short way
 * for ASCII names and otherwise upper-case one UTF-16 unit at a time. They differ on invalid
 * UTF-8: matching keeps the bytes behind a marker, ordering replaces them. Different names can
 * therefore share a key, and both CompareListingOrder and SortAsDelivered then compare the bytes.
 */
#include "platform/name_case.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ascii.h"
#include "platform/utf8.h"
#include "platform/win_case.h"

namespace tarnwick::platform {

namespace {
constexpr char kNotUtf8 = '\xFF';
}  // namespace

std::string FoldedName(std::string_view name) {
  std::string folded;
  FoldName(name, folded);
  return folded;
}

void FoldName(std::string_view name, std::string& out) {
  // The upper case of ASCII is the same in Windows' table: the common case spares two conversions.
  if (IsAscii(name)) {
    out.assign(name);
    for (char& c : out) c = AsciiUpper(c);
    return;
  }
  std::optional<std::u16string> units = Utf16FromUtf8(name);
  if (!units) {
    // Assigning first drops what a reused buffer still held.
    out.assign(1, kNotUtf8);
    out.append(name);
    return;
  }
  for (char16_t& unit : *units) unit = WindowsUpcase(unit);
  out = Utf8FromUtf16(*units);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Identical bytes answer at once, without folding.
  return a == b || FoldedName(a) == FoldedName(b);
}

std::u16string ListingKey(std::string_view name) {
  std::u16string key;
  if (IsAscii(name)) {
    key.resize(name.size());
    for (size_t i = 0; i < name.size(); ++i) key[i] = static_cast<char16_t>(AsciiUpper(name[i]));
    return key;
  }
  key = Utf16FromUtf8Replacing(name);
  for (char16_t& unit : key) unit = WindowsUpcase(unit);
  return key;
}

int CompareListingOrder(std::string_view a, std::string_view b) {
  const int order = ListingKey(a).compare(ListingKey(b));
  if (order != 0) return order < 0 ? -1 : 1;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

void SortAsDelivered(std::vector<DirEntry>& entries) {
  // Only equal names tie, so the order is total. Each name's key is made once.
  struct Keyed {
    std::u16string Key;
    size_t At;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) keyed.push_back({ListingKey(entries[i].Name), i});
  std::sort(keyed.begin(), keyed.end(), [&entries](const Keyed& a, const Keyed& b) {
    const int order = a.Key.compare(b.Key);
    // Names are read from entries during the sort, so they may be moved out only afterwards.
    return order != 0 ? order < 0 : entries[a.At].Name < entries[b.At].Name;
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(entries.size());
  for (const Keyed& entry : keyed) sorted.push_back(std::move(entries[entry.At]));
  entries = std::move(sorted);
}

}  // namespace tarnwick::platform
