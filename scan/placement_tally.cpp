#include "scan/placement_tally.h"

#include <string>

#include "scan/give_back.h"
#include "scan/guid_tally.h"

namespace tarnwick {

void PlacementTally::Add(const std::array<uint8_t, 16>& guid, uint64_t count,
                         std::string_view path) {
  if (count == 0) return;
  placements_ += count;
  const uint32_t file = paths_.Index(path);
  const GuidDigits digits = DigitsOfGuid(guid);
  const uint64_t hash = HashDigits(digits);
  TaggedTable::Slot& slot =
      slots_.Probe(hash, [&](uint32_t entry) { return entries_[entry].Digits == digits; });
  if (slot.Index == 0) {
    entries_.push_back({digits, guid, count, file});
    slots_.Take(slot, static_cast<uint32_t>(entries_.size() - 1), hash);
    return;
  }
  Entry& entry = entries_[slot.Index - 1];
  entry.Count += count;
  links_.push_back({file, kNone});
  const auto link = static_cast<uint32_t>(links_.size() - 1);
  if (entry.LastLink == kNone) {
    entry.FirstLink = link;
  } else {
    links_[entry.LastLink].Next = link;
  }
  entry.LastLink = link;
}

PlacementTally::Unheld PlacementTally::NotInLibraries(const GuidTally& libraries) const {
  Unheld unheld;
  for (const Entry& entry : entries_) {
    if (libraries.CountOf(entry.Bytes) != 0) continue;
    ++unheld.Guids;
    unheld.Placements += entry.Count;
  }
  return unheld;
}

void PlacementTally::WriteEntries(platform::TextFile& out, const GuidTally& libraries) const {
  for (const Entry& entry : entries_) {
    const std::array<char, platform::kGuidTextSize> text = GuidText(entry.Digits);
    out.Write(std::string_view(text.data(), text.size()));
    out.Write(",");
    out.Write(std::to_string(entry.Count));
    out.Write(",");
    out.Write(std::to_string(libraries.CountOf(entry.Bytes)));
    out.Write(",");
    paths_.FormList(
        [&](auto&& visit) {
          visit(entry.FirstFile);
          for (uint32_t link = entry.FirstLink; link != kNone; link = links_[link].Next) {
            visit(links_[link].Path);
          }
        },
        [&out](std::string_view part) { out.Write(part); });
    out.WriteLine();
  }
}

void PlacementTally::Clear() {
  GiveBack(entries_);
  slots_.Clear();
  GiveBack(links_);
  paths_.Clear();
  placements_ = 0;
}

}  // namespace tarnwick
