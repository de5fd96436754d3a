#pragma once
// One BGL file of the walk as the library scan reports it: made by whichever thread loads the
// file, committed to the reports and lists in walk order by one thread. Its members keep
// their memory from file to file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/scan_summary.h"
#include "scan/spelling_claims.h"

namespace tarnwick {

struct FileBlock {
  // A texture line's name (in TextureNames) and what the lookup said of it.
  struct Texture {
    uint32_t At = 0;
    uint32_t Length = 0;
    bool Found = false;
    bool FirstMet = false;  // see FirstMetKnown
    // Otherwise the spelling's claim when the block may first hold it, and then its sort key (in
    // Keys); null when an earlier block, or this one, holds it already.
    const SpellingClaims::Claim* Claim = nullptr;
    uint32_t KeyAt = 0;
    uint32_t KeyLength = 0;
  };

  // The file gets its dot and its lines; otherwise Why says why it is passed over.
  bool Reported = false;
  ScanSummary::PassOver Why;
  // The file's path as the reports show it, and its lines of "tarnwick.csv".
  std::string ShownPath;
  platform::TextBuffer Lines;
  // One GUID per listed model, in order.
  std::vector<std::array<uint8_t, 16>> Guids;
  // Every texture line, in order, with the names back to back.
  std::vector<Texture> Textures;
  std::string TextureNames;
  std::string Keys;
  // The block's place in the walk, from 0.
  uint64_t Number = 0;
  // Texture::FirstMet tells whether a spelling is new to the whole scan (the lookup that made the
  // block has seen every file before it); otherwise Texture::Claim tells, at the commit.
  bool FirstMetKnown = false;
  uint64_t Found = 0;
  uint64_t Missing = 0;

  std::string_view TextureName(const Texture& texture) const {
    return std::string_view(TextureNames).substr(texture.At, texture.Length);
  }
  std::string_view Key(const Texture& texture) const {
    return std::string_view(Keys).substr(texture.KeyAt, texture.KeyLength);
  }
  void AddTexture(std::string_view name, bool found, bool firstMet,
                  const SpellingClaims::Claim* claim) {
    Textures.push_back({static_cast<uint32_t>(TextureNames.size()),
                        static_cast<uint32_t>(name.size()), found, firstMet, claim,
                        static_cast<uint32_t>(Keys.size()), 0});
    TextureNames.append(name);
    ++(found ? Found : Missing);
  }
  void Clear() {
    Reported = false;
    Why = {};
    ShownPath.clear();
    Lines.Clear();
    Guids.clear();
    Textures.clear();
    TextureNames.clear();
    Keys.clear();
    Number = 0;
    FirstMetKnown = false;
    Found = 0;
    Missing = 0;
  }
};

}  // namespace tarnwick
