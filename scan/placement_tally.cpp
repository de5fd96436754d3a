/*
 * Tallies placements by GUID and writes one line for each, with its count, its library count and
 * its paths. Entries come through the parts, whose logs Gather merges and orders, or through Add,
 * which leaves the ordering to the next reader. CountLibraries can work out the library counts
 * ahead; otherwise LibrariesOf looks each one up.
 */
#include "scan/placement_tally.h"

#include <algorithm>
#include <string>

#include "scan/give_back.h"
#include "scan/guid_digits.h"
#include "scan/guid_tally.h"
#include "scan/on_threads.h"
#include "scan/write_in_pieces.h"

namespace tarnwick {

PlacementTally::PlacementTally(const BlockPaths* paths)
    : paths_(paths != nullptr ? paths : &ownPaths_) {}

void PlacementTally::Part::Add(uint32_t block, uint32_t index, const std::array<uint8_t, 16>& guid,
                               uint64_t count) {
  if (count == 0) return;
  log_.Add(DigitsOfGuid(guid), {block, index}, count);
  // A log that has reached kHeld goes to the shared places_ at once; a shorter rest stays in the
  // part until Gather.
  if (log_.Size() >= GuidLog::kHeld) tally_.places_.Take(log_);
}

void PlacementTally::CountLibraries(const GuidTally& libraries, Threads threads) {
  OrderIfAdded();
  // Shard by shard: each entry's GUID lies in the same shard of the libraries' tally.
  shardStarts_.assign(GuidPlaces::kShards + 1, 0);
  for (size_t s = 0; s < GuidPlaces::kShards; ++s) {
    // Shards of 3, 0 and 2 entries start at 0, 3 and 3, with 5 as the total, so entry 1 of the
    // last shard is libraries_[4]. No two shards share an element, so the tasks write without a
    // lock.
    shardStarts_[s + 1] = shardStarts_[s] + places_.ShardSize(s);
  }
  libraries_.assign(shardStarts_.back(), 0);
  RunOnThreads(GuidPlaces::kShards, threads, [&](size_t s) {
    for (uint32_t n = 0; n < places_.ShardSize(s); ++n) {
      libraries_[shardStarts_[s] + n] = libraries.CountIn(s, places_.DigitsIn(s, n));
    }
  });
}

uint64_t PlacementTally::LibrariesOf(size_t entry, const GuidTally& libraries) const {
  // The counts made ahead serve only while there is one for each entry; a GUID added since makes
  // the sizes differ. They belong to the tally CountLibraries was given, so the same one must be
  // passed here.
  if (libraries_.size() == places_.Size()) {
    return libraries_[shardStarts_[places_.ShardAt(entry)] + places_.NumberAt(entry)];
  }
  return libraries.CountOf(BytesOfDigits(places_.DigitsAt(entry)));
}

void PlacementTally::Gather(const std::vector<Part*>& parts, Threads threads) {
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
  places_.Add(DigitsOfGuid(guid), door_.Next(path, ownPaths_), count);
}

void PlacementTally::OrderIfAdded() const {
  // Though const, the first read after an Add reorders places_, so it must not run beside another
  // reader.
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
    // If two GUIDs have 4 and 7 placements and only the second is in a library, the result is 1
    // GUID and 4 placements.
    if (LibrariesOf(i, libraries) != 0) continue;
    ++unheld.Guids;
    unheld.Placements += places_.CountAt(i);
  }
  return unheld;
}

void PlacementTally::WriteEntries(platform::TextFile& out, const GuidTally& libraries,
                                  Threads threads, Spin spin, size_t pieceSize) const {
  // Ordering comes before the pieces are formed, as they refer to entries by position.
  OrderIfAdded();
  WriteInPieces(out, places_.Size(), threads, spin, pieceSize,
                [&](size_t first, size_t end, std::string& text) {
                  const auto append = [&text](std::string_view part) { text.append(part); };
                  for (size_t i = first; i < end; ++i) {
                    const std::array<char, platform::kGuidTextSize> guid =
                        GuidText(places_.DigitsAt(i));
                    text.append(guid.data(), guid.size());
                    text.append(",");
                    text.append(std::to_string(places_.CountAt(i)));
                    text.append(",");
                    text.append(std::to_string(LibrariesOf(i, libraries)));
                    text.append(",");
                    paths_->FormList([&](auto&& visit) { places_.ForEachBlock(i, visit); }, append);
                    text.append("\r\n");
                  }
                });
}

void PlacementTally::Clear() {
  places_.Clear();
  // Counts left behind would be taken as current by LibrariesOf once places_ again held as many
  // entries.
  GiveBack(libraries_);
  GiveBack(shardStarts_);
  ownPaths_.Clear();
  door_.Clear();
  added_ = false;
}

}  // namespace tarnwick
