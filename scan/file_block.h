#pragma once
// One BGL file of the walk as the library scan reports it: made by the worker that loads the file,
// committed to the reports and lists in walk order by the committer. A block lives in a slot of
// the work and is reused for the slot's next file, keeping its memory: Reset empties it in one
// step, its plain facts as one value and its buffers cleared.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/give_back.h"
#include "scan/scan_summary.h"
#include "scan/spelling_claims.h"

namespace tarnwick {

struct FileBlock {
  // A texture line's name (in TextureNames) and what the lookup said of it.
  struct Texture {
    uint32_t At = 0;
    uint32_t Length = 0;
    bool Found = false;
    // The spelling may be new to the texture list: its sort key is in Keys. With a claim, the
    // committer asks the claim whether this block holds it first (see SpellingClaims); without,
    // the worker that made the block has seen every block before it and knows.
    bool Keyed = false;
    const SpellingClaims::Claim* Claim = nullptr;
    uint32_t KeyAt = 0;
    uint32_t KeyLength = 0;
    bool operator==(const Texture&) const = default;
  };

  // Everything of a block that is not a buffer: reset as one value.
  struct BlockFacts {
    // The block's place in the walk, from 0.
    uint64_t Number = 0;
    // The file gets its dot and its lines; otherwise Why says why it is passed over.
    bool Reported = false;
    ScanSummary::PassOver Why;
    uint64_t Found = 0;
    uint64_t Missing = 0;
    // Of the missing lines: those a folder could not answer for, and those with a file of the
    // same stem and another extension beside them.
    uint64_t Unchecked = 0;
    uint64_t SameStem = 0;
    // What the file's load drew from the scan's budget (ScanBudget), given back at the commit.
    int64_t BudgetHeld = 0;
    bool operator==(const BlockFacts&) const = default;
  };

  BlockFacts Facts;
  // The file's path as the reports show it, and its lines of "tarnwick.csv".
  std::string ShownPath;
  platform::TextBuffer Lines;
  // One GUID per listed model, in order.
  std::vector<std::array<uint8_t, 16>> Guids;
  // The library objects the file places, each GUID once with its placements, in the order first
  // placed.
  struct Placed {
    std::array<uint8_t, 16> Guid{};
    uint64_t Count = 0;
    bool operator==(const Placed&) const = default;
  };
  std::vector<Placed> Placements;
  // Every texture line, in order, with the names back to back.
  std::vector<Texture> Textures;
  std::string TextureNames;
  std::string Keys;
  // The first texture line that could not be checked: its folder and the host's reason.
  std::string UncheckedFolder;
  std::string UncheckedWhy;
  // The first missing name with a file of the same stem beside it, and that file.
  std::string StemMissing;
  std::string StemPresent;

  void Reset() {
    Facts = {};
    ShownPath.clear();
    Lines.Clear();
    Guids.clear();
    Placements.clear();
    Textures.clear();
    TextureNames.clear();
    Keys.clear();
    UncheckedFolder.clear();
    UncheckedWhy.clear();
    StemMissing.clear();
    StemPresent.clear();
  }
  // Gives back the memory of buffers that hold more than bytes, so that a slot keeps no more
  // than that of a large file it once held.
  void LetGoAbove(size_t bytes) {
    Lines.LetGoAbove(bytes);
    LetGoAbove(Guids, bytes);
    LetGoAbove(Placements, bytes);
    LetGoAbove(Textures, bytes);
    LetGoAbove(TextureNames, bytes);
    LetGoAbove(Keys, bytes);
  }
  bool operator==(const FileBlock&) const = default;

  std::string_view TextureName(const Texture& texture) const {
    return std::string_view(TextureNames).substr(texture.At, texture.Length);
  }
  std::string_view Key(const Texture& texture) const {
    return std::string_view(Keys).substr(texture.KeyAt, texture.KeyLength);
  }
  template <class Buffer>
  static void LetGoAbove(Buffer& buffer, size_t bytes) {
    if (buffer.capacity() * sizeof(buffer[0]) > bytes) GiveBack(buffer);
  }
  void AddTexture(std::string_view name, bool found) {
    Textures.push_back({static_cast<uint32_t>(TextureNames.size()),
                        static_cast<uint32_t>(name.size()), found, false, nullptr, 0, 0});
    TextureNames.append(name);
    ++(found ? Facts.Found : Facts.Missing);
  }
};

}  // namespace tarnwick
