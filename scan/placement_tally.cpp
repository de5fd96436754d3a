#include "scan/placement_tally.h"

#include <string>

#include "scan/give_back.h"
#include "scan/guid_digits.h"
#include "scan/guid_tally.h"

namespace tarnwick {

PlacementTally::PlacementTally(const BlockPaths* paths)
    : paths_(paths != nullptr ? paths : &ownPaths_) {}

void PlacementTally::Part::Add(uint32_t block, uint32_t index, const std::array<uint8_t, 16>& guid,
                               uint64_t count) {
  if (count == 0) return;
  log_.Add(DigitsOfGuid(guid), {block, index}, count);
}

void PlacementTally::Gather(const std::vector<Part*>& parts, unsigned threads) {
  std::vector<GuidLog*> logs;
  for (Part* part : parts) logs.push_back(&part->log_);
  places_.Merge(logs, threads);
  places_.Order(threads);
  added_ = false;
}

void PlacementTally::Add(const std::array<uint8_t, 16>& guid, uint64_t count,
                         std::string_view path) {
  if (count == 0) return;
  added_ = true;
  if (!doorStarted_ || path != doorPath_) {
    if (doorStarted_) doorPlace_ = {doorPlace_.Block + 1, 0};
    doorStarted_ = true;
    doorPath_.assign(path);
    ownPaths_.Set(doorPlace_.Block, path);
  }
  places_.Add(DigitsOfGuid(guid), {doorPlace_.Block, doorPlace_.Index++}, count);
}

void PlacementTally::OrderIfAdded() const {
  if (!added_) return;
  places_.Order();
  added_ = false;
}

uint64_t PlacementTally::Placements() const {
  OrderIfAdded();
  uint64_t placements = 0;
  for (size_t i = 0, size = places_.Size(); i < size; ++i) placements += places_.CountAt(i);
  return placements;
}

PlacementTally::Unheld PlacementTally::NotInLibraries(const GuidTally& libraries) const {
  OrderIfAdded();
  Unheld unheld;
  for (size_t i = 0, size = places_.Size(); i < size; ++i) {
    if (libraries.CountOf(BytesOfDigits(places_.DigitsAt(i))) != 0) continue;
    ++unheld.Guids;
    unheld.Placements += places_.CountAt(i);
  }
  return unheld;
}

void PlacementTally::WriteEntries(platform::TextFile& out, const GuidTally& libraries) const {
  OrderIfAdded();
  for (size_t i = 0, size = places_.Size(); i < size; ++i) {
    const GuidDigits& digits = places_.DigitsAt(i);
    const std::array<char, platform::kGuidTextSize> text = GuidText(digits);
    out.Write(std::string_view(text.data(), text.size()));
    out.Write(",");
    out.Write(std::to_string(places_.CountAt(i)));
    out.Write(",");
    out.Write(std::to_string(libraries.CountOf(BytesOfDigits(digits))));
    out.Write(",");
    paths_->FormList([&](auto&& visit) { places_.ForEachBlock(i, visit); },
                     [&out](std::string_view part) { out.Write(part); });
    out.WriteLine();
  }
}

void PlacementTally::Clear() {
  places_.Clear();
  ownPaths_.Clear();
  GiveBack(doorPath_);
  doorPlace_ = {0, 0};
  doorStarted_ = false;
  added_ = false;
}

}  // namespace tarnwick
