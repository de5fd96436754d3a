#pragma once
// Which file of the walk first holds a texture spelling, when several threads form the files'
// blocks at once and out of order. The thread that forms block n claims each spelling the block
// holds with n; a claim holds the lowest block number that claimed it. A claim that Take returns
// was the lowest when it was taken: the block may be the first to hold the spelling, and the
// block that first holds it always gets its claim. Once every block is formed, a spelling's claim
// is the block that first holds it.
//
// Any number of threads may claim at once (SharedTexts): most claims find a spelling claimed
// before, which takes no lock. About 60 bytes per spelling, kept for the run.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "scan/shared_texts.h"

namespace tarnwick {

class SpellingClaims {
 public:
  // A spelling's claim: the lowest block number that claimed it.
  class Claim {
   public:
    // Whether block first holds the spelling, once every block before it is formed.
    bool FirstIn(uint64_t block) const { return block_.load(std::memory_order_relaxed) == block; }

   private:
    friend class SpellingClaims;
    std::atomic<uint64_t> block_{0};
  };

  // Claims text for block. Null when a block before it, or block itself, claimed the spelling
  // already: it is not new in block then. Otherwise the claim.
  const Claim* Take(std::string_view text, uint64_t block);
  void Clear() { claims_.Clear(); }

 private:
  SharedTexts<Claim> claims_;
};

}  // namespace tarnwick
