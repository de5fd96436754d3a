/*
 * Gives each texture spelling one record, found through two hash tables of record indexes. Find
 * asks the small table of recent spellings first, then the table of all, and enters what it finds
 * or makes there in the small one too. Both tables point at the same records, so the small one can
 * be forgotten without losing an answer.
 */
#include "scan/presence_answers.h"
#include "scan/give_back.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace tarnwick {

bool PresenceAnswers::Matches(const Record& record, uint64_t hash, std::string_view text) const {
  if (record.Hash != hash || record.Length != text.size()) return false;
  // A text of 40 bytes is compared within the record; one of 41 takes the index from those bytes
  // and compares the string in long_.
  if (text.size() <= kInlineText)
    return std::memcmp(record.Text.data(), text.data(), text.size()) == 0;
  uint32_t index = 0;
  std::memcpy(&index, record.Text.data(), sizeof index);
  return long_[index] == text;
}

PresenceAnswer& PresenceAnswers::Find(std::string_view text, bool& added) {
  added = false;
  const uint64_t hash = std::hash<std::string_view>{}(text);
  const auto matches = [&](uint32_t record) { return Matches(records_[record], hash, text); };
  TaggedTable::Slot& near = near_.Probe(hash, matches);
  // A slot's Index is the record's number plus 1, since 0 marks a free slot.
  if (near.Index != 0) return records_[near.Index - 1].State;
  // The tables are apart, so near's slot stays where it is.
  TaggedTable::Slot& slot = all_.Probe(hash, matches);
  uint32_t record = 0;
  if (slot.Index != 0) {
    record = slot.Index - 1;
  } else {
    Record& made = records_.emplace_back();
    made.Hash = hash;
    made.Length = static_cast<uint32_t>(text.size());
    if (text.size() <= kInlineText) {
      std::memcpy(made.Text.data(), text.data(), text.size());
    } else {
      const auto index = static_cast<uint32_t>(long_.size());
      long_.emplace_back(text);
      std::memcpy(made.Text.data(), &index, sizeof index);
    }
    record = static_cast<uint32_t>(records_.size() - 1);
    all_.Take(slot, record, hash);
    added = true;
  }
  near_.Take(near, record, hash);
  return records_[record].State;
}

void PresenceAnswers::ClearRecentSpellings() {
  near_.Forget();
}

// The records and both tables go together: a slot left behind would name a record that is gone.
void PresenceAnswers::Forget() {
  records_.clear();
  long_.clear();
  all_.Forget();
  near_.Forget();
}

void PresenceAnswers::Clear() {
  GiveBack(records_);
  GiveBack(long_);
  all_.Clear();
  near_.Clear();
}

}  // namespace tarnwick
