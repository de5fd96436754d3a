#include "scan/guid_tally.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/guid.h"
#include "scan/give_back.h"
#include "scan/guid_digits.h"
#include "scan/ordered_work.h"

namespace tarnwick {

namespace {

using platform::kGuidTextSize;

// Digit values by character: 0..15, with kLower set for the digits a..f and kNotHex for every
// character that is no digit.
constexpr uint8_t kLower = 0x10;
constexpr uint8_t kNotHex = 0x80;
constexpr std::array<uint8_t, 256> kDigitValue = [] {
  std::array<uint8_t, 256> table{};
  table.fill(kNotHex);
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c)
    table[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) {
    table[static_cast<size_t>(c)] = static_cast<uint8_t>((c - 'a' + 10) | kLower);
  }
  return table;
}();

// Where the 32 digits stand in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr std::array<uint8_t, 32> kDigitAt = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12,
                                              13, 15, 16, 17, 18, 20, 21, 22, 23, 25, 26,
                                              27, 28, 29, 30, 31, 32, 33, 34, 35, 36};

// The digits of a text in the registry form, in either letter case; false for any other text.
// upper tells whether it is written in upper case only. Without a branch per digit: the digits
// of GUIDs are random, and so would be the branches.
bool ParseGuidText(std::string_view text, std::array<uint8_t, 16>& digits, bool& upper) {
  if (text.size() != kGuidTextSize || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-') {
    return false;
  }
  uint8_t flags = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const uint8_t high = kDigitValue[static_cast<uint8_t>(text[kDigitAt[2 * i]])];
    const uint8_t low = kDigitValue[static_cast<uint8_t>(text[kDigitAt[2 * i + 1]])];
    flags |= high | low;
    digits[i] = static_cast<uint8_t>((high & 0xF) << 4 | (low & 0xF));
  }
  upper = (flags & kLower) == 0;
  return (flags & kNotHex) == 0;
}

}  // namespace

uint32_t GuidTally::FindOrAddKey(const Key& digits) {
  const uint64_t hash = HashDigits(digits);
  TaggedTable::Slot& slot =
      slots_.Probe(hash, [&](uint32_t entry) { return entries_[entry].Digits == digits; });
  if (slot.Index == 0) {
    entries_.push_back({digits});
    slots_.Take(slot, static_cast<uint32_t>(entries_.size() - 1), hash);
  }
  return slot.Index - 1;
}

void GuidTally::Count(uint32_t entry, uint32_t path) {
  Entry& e = entries_[entry];
  if (e.Count++ == 0) {
    e.FirstPath = path;
    return;
  }
  links_.push_back({path, kNone});
  const auto link = static_cast<uint32_t>(links_.size() - 1);
  if (e.LastLink == kNone) {
    e.FirstLink = link;
  } else {
    links_[e.LastLink].Next = link;
  }
  e.LastLink = link;
}

void GuidTally::Add(const std::string& guid, std::string_view path) {
  const uint32_t pathIndex = paths_.Index(path);
  Key digits{};
  bool upper = false;
  if (ParseGuidText(guid, digits, upper)) {
    const size_t before = entries_.size();
    const uint32_t entry = FindOrAddKey(digits);
    if (entries_.size() != before && !upper) spellings_.emplace(entry, guid);
    Count(entry, pathIndex);
    return;
  }
  const auto [found, added] =
      others_.try_emplace(platform::AsciiUpper(guid), static_cast<uint32_t>(entries_.size()));
  if (added) {
    entries_.push_back({});
    spellings_.emplace(found->second, guid);
  }
  Count(found->second, pathIndex);
}

void GuidTally::AddGuid(const std::array<uint8_t, 16>& bytes, std::string_view path) {
  const uint32_t pathIndex = paths_.Index(path);
  Count(FindOrAddKey(DigitsOfGuid(bytes)), pathIndex);
}

uint64_t GuidTally::CountOf(const std::array<uint8_t, 16>& bytes) const {
  const Key digits = DigitsOfGuid(bytes);
  const std::optional<uint32_t> entry =
      slots_.Find(HashDigits(digits), [&](uint32_t e) { return entries_[e].Digits == digits; });
  return entry ? entries_[*entry].Count : 0;
}

template <class Visit>
void GuidTally::ForEachPath(const Entry& entry, Visit&& visit) const {
  visit(entry.FirstPath);
  for (uint32_t link = entry.FirstLink; link != kNone; link = links_[link].Next) {
    visit(links_[link].Path);
  }
}

template <class Append>
void GuidTally::FormEntry(size_t index, Append&& append) const {
  const Entry& entry = entries_.at(index);
  const auto spelling =
      spellings_.empty() ? spellings_.end() : spellings_.find(static_cast<uint32_t>(index));
  if (spelling != spellings_.end()) {
    const bool quoted = platform::NeedsQuotes(spelling->second);
    if (quoted) append("\"");
    platform::AppendFieldText(spelling->second, quoted, append);
    if (quoted) append("\"");
  } else {
    const std::array<char, kGuidTextSize> text = GuidText(entry.Digits);
    append(std::string_view(text.data(), text.size()));
  }
  append(",");
  append(std::to_string(entry.Count));
  append(",");
  // The list is one field: quoted as a whole when any of its paths needs it.
  paths_.FormList([&](auto&& visit) { ForEachPath(entry, visit); }, append);
}

std::string GuidTally::EntryText(size_t index) const {
  std::string text;
  FormEntry(index, [&text](std::string_view part) { text += part; });
  return text;
}

void GuidTally::WriteEntries(platform::TextFile& out) const {
  // Written piece by piece: an entry of a GUID met a million times is never built whole. The
  // paths are kept as written; only a spelling of the tests' door can hold a control byte.
  const bool spelt = !spellings_.empty();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (spelt) {
      FormEntry(i, [&out](std::string_view part) { out.WriteName(part); });
    } else {
      FormEntry(i, [&out](std::string_view part) { out.Write(part); });
    }
    out.WriteLine();
  }
}

void GuidTally::WriteEntries(platform::TextFile& out, unsigned threads, Spin spin,
                             size_t pieceSize) const {
  // A piece of a thousand entries is some 140 KiB of text; two pieces per thread are in flight.
  if (threads <= 1 || !spellings_.empty() || entries_.size() <= pieceSize || pieceSize == 0) {
    WriteEntries(out);
    return;
  }
  OrderedWork<size_t, std::string> pieces(
      threads, size_t{2} * threads,
      [this, pieceSize](size_t, size_t& first, std::string& text) {
        text.clear();
        const size_t end = std::min(first + pieceSize, entries_.size());
        for (size_t i = first; i < end; ++i) {
          FormEntry(i, [&text](std::string_view part) { text.append(part); });
          text.append("\r\n");
        }
      },
      [&out](size_t&, std::string& text) { out.Write(text); }, spin);
  for (size_t first = 0; first < entries_.size(); first += pieceSize) pieces.Submit(first);
  pieces.Finish();
}

void GuidTally::Clear() {
  GiveBack(entries_);
  slots_.Clear();
  GiveBack(links_);
  GiveBack(spellings_);
  GiveBack(others_);
  paths_.Clear();
}

}  // namespace tarnwick
