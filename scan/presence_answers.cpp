#include "scan/presence_answers.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace tarnwick {

namespace {
constexpr size_t kFirstSlots = 256;
}  // namespace

bool PresenceAnswers::Matches(const Record& record, uint64_t hash, std::string_view text) const {
  if (record.Hash != hash || record.Length != text.size()) return false;
  if (text.size() <= kInlineText)
    return std::memcmp(record.Text.data(), text.data(), text.size()) == 0;
  uint32_t index = 0;
  std::memcpy(&index, record.Text.data(), sizeof index);
  return long_[index] == text;
}

namespace {
uint32_t TagOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32);
}
}  // namespace

const PresenceAnswers::Slot& PresenceAnswers::Probe(const Slots& slots, uint64_t hash,
                                                    std::string_view text) const {
  const size_t mask = slots.Index.size() - 1;
  const uint32_t tag = TagOf(hash);
  for (size_t at = tag & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots.Index[at];
    if (slot.Record == 0) return slot;
    if (slot.Tag == tag && Matches(records_[slot.Record - 1], hash, text)) return slot;
  }
}

void PresenceAnswers::Grow(Slots& slots) {
  std::vector<Slot> old = std::move(slots.Index);
  slots.Index.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{});
  const size_t mask = slots.Index.size() - 1;
  for (const Slot& slot : old) {
    if (slot.Record == 0) continue;
    size_t at = slot.Tag & mask;
    while (slots.Index[at].Record != 0) at = (at + 1) & mask;
    slots.Index[at] = slot;
  }
}

void PresenceAnswers::Insert(Slots& slots, uint32_t record) {
  if (2 * (slots.Used + 1) > slots.Index.size()) Grow(slots);
  const size_t mask = slots.Index.size() - 1;
  const uint32_t tag = TagOf(records_[record].Hash);
  size_t at = tag & mask;
  while (slots.Index[at].Record != 0) at = (at + 1) & mask;
  slots.Index[at] = {record + 1, tag};
  ++slots.Used;
}

PresenceAnswer& PresenceAnswers::Find(std::string_view text, bool& added) {
  added = false;
  const uint64_t hash = std::hash<std::string_view>{}(text);
  if (!near_.Index.empty()) {
    const Slot& near = Probe(near_, hash, text);
    if (near.Record != 0) return records_[near.Record - 1].State;
  }
  uint32_t record = 0;
  const uint32_t found = all_.Index.empty() ? 0 : Probe(all_, hash, text).Record;
  if (found != 0) {
    record = found - 1;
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
    Insert(all_, record);
    added = true;
  }
  Insert(near_, record);
  return records_[record].State;
}

void PresenceAnswers::ForgetNear() {
  std::fill(near_.Index.begin(), near_.Index.end(), Slot{});
  near_.Used = 0;
}

void PresenceAnswers::Clear() {
  records_ = {};
  long_ = {};
  all_ = {};
  near_ = {};
}

}  // namespace tarnwick
