#include "scan/guid_tally.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/guid.h"
#include "scan/give_back.h"
#include "scan/guid_digits.h"
#include "scan/write_in_pieces.h"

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

GuidTally::GuidTally(const BlockPaths* paths) : paths_(paths != nullptr ? paths : &ownPaths_) {}

void GuidTally::Part::AddBlock(uint32_t block, std::span<const std::array<uint8_t, 16>> guids) {
  for (size_t i = 0; i < guids.size(); ++i) {
    log_.Add(DigitsOfGuid(guids[i]), {block, static_cast<uint32_t>(i)}, 1);
  }
  if (log_.Size() >= GuidLog::kHeld) tally_.guids_.Take(log_);
}

void GuidTally::Gather(const std::vector<Part*>& parts, Threads threads) {
  std::vector<GuidLog*> logs;
  for (Part* part : parts) logs.push_back(&part->log_);
  guids_.Merge(logs, threads);
  Order(threads);
}

WalkPlace GuidTally::DoorPlace(std::string_view path) {
  added_ = true;
  return door_.Next(path, ownPaths_);
}

void GuidTally::Add(const std::string& guid, std::string_view path) {
  const WalkPlace place = DoorPlace(path);
  GuidDigits digits{};
  bool upper = false;
  if (ParseGuidText(guid, digits, upper)) {
    if (!upper && !guids_.Holds(digits)) spellings_.emplace(digits, guid);
    guids_.Add(digits, place, 1);
    return;
  }
  const auto [found, added] = otherNumbers_.try_emplace(platform::AsciiUpper(guid),
                                                        static_cast<uint32_t>(otherTexts_.size()));
  if (added) otherTexts_.push_back(guid);
  GuidDigits number{};
  std::memcpy(number.data(), &found->second, sizeof found->second);
  others_.Add(number, place, 1);
}

void GuidTally::AddGuid(const std::array<uint8_t, 16>& bytes, std::string_view path) {
  guids_.Add(DigitsOfGuid(bytes), DoorPlace(path), 1);
}

uint64_t GuidTally::CountOf(const std::array<uint8_t, 16>& bytes) const {
  if (added_) Order(1);
  return guids_.CountOf(DigitsOfGuid(bytes));
}

void GuidTally::Order(Threads threads) const {
  guids_.Order(threads);
  others_.Order();
  merged_.clear();
  if (const size_t others = others_.Size(); others > 0) {
    // Both in first-met order: merged by their first places.
    const size_t guids = guids_.Size();
    size_t g = 0;
    size_t o = 0;
    while (g < guids || o < others) {
      const bool other =
          g == guids || (o < others && others_.FirstPlaceAt(o) < guids_.FirstPlaceAt(g));
      merged_.push_back(other ? static_cast<uint32_t>(o++ << 1 | 1)
                              : static_cast<uint32_t>(g++ << 1));
    }
  }
  added_ = false;
}

template <class Append>
void GuidTally::FormEntry(size_t index, Append&& append) const {
  const GuidPlaces* source = &guids_;
  if (!merged_.empty()) {
    if ((merged_[index] & 1) != 0) source = &others_;
    index = merged_[index] >> 1;
  }
  const GuidDigits& digits = source->DigitsAt(index);
  const std::string* spelling = nullptr;
  if (source == &others_) {
    uint32_t number = 0;
    std::memcpy(&number, digits.data(), sizeof number);
    spelling = &otherTexts_[number];
  } else if (!spellings_.empty()) {
    const auto spelt = spellings_.find(digits);
    if (spelt != spellings_.end()) spelling = &spelt->second;
  }
  if (spelling != nullptr) {
    const bool quoted = platform::NeedsQuotes(*spelling);
    if (quoted) append("\"");
    platform::AppendFieldText(*spelling, quoted, append);
    if (quoted) append("\"");
  } else {
    const std::array<char, kGuidTextSize> text = GuidText(digits);
    append(std::string_view(text.data(), text.size()));
  }
  append(",");
  append(std::to_string(source->CountAt(index)));
  append(",");
  // The list is one field: quoted as a whole when any of its paths needs it.
  paths_->FormList([&](auto&& visit) { source->ForEachBlock(index, visit); }, append);
}

std::string GuidTally::EntryText(size_t index) const {
  if (added_) Order(1);
  std::string text;
  FormEntry(index, [&text](std::string_view part) { text += part; });
  return text;
}

void GuidTally::WriteEntries(platform::TextFile& out) const {
  if (added_) Order(1);
  // Written piece by piece: an entry of a GUID met a million times is never built whole. The
  // paths are kept as written; only a spelling of the tests' door can hold a control byte.
  const bool spelt = !spellings_.empty() || others_.Size() > 0;
  for (size_t i = 0, size = Size(); i < size; ++i) {
    if (spelt) {
      FormEntry(i, [&out](std::string_view part) { out.WriteName(part); });
    } else {
      FormEntry(i, [&out](std::string_view part) { out.Write(part); });
    }
    out.WriteLine();
  }
}

void GuidTally::WriteEntries(platform::TextFile& out, Threads threads, Spin spin,
                             size_t pieceSize) const {
  if (added_) Order(1);
  const size_t size = Size();
  // A piece of a thousand entries is some 140 KiB of text; two pieces per thread are in flight.
  if (threads.Count <= 1 || !spellings_.empty() || others_.Size() > 0 || size <= pieceSize ||
      pieceSize == 0) {
    WriteEntries(out);
    return;
  }
  WriteInPieces(out, size, threads, spin, pieceSize,
                [this](size_t first, size_t end, std::string& text) {
                  for (size_t i = first; i < end; ++i) {
                    FormEntry(i, [&text](std::string_view part) { text.append(part); });
                    text.append("\r\n");
                  }
                });
}

void GuidTally::Clear() {
  guids_.Clear();
  others_.Clear();
  GiveBack(otherNumbers_);
  GiveBack(otherTexts_);
  GiveBack(spellings_);
  GiveBack(merged_);
  ownPaths_.Clear();
  door_.Clear();
  added_ = false;
}

}  // namespace tarnwick
