/*
 * Take adds a spelling with its block, or lowers the block already held by compare-and-swap.
 */
#include "scan/spelling_claims.h"

#include <functional>

namespace tarnwick {

const SpellingClaims::Claim* SpellingClaims::Take(std::string_view text, uint64_t block) {
  bool added = false;
  Claim& claim =
      claims_
          .FindOrAdd(
              text, SharedTexts<Claim>::HashOf(text),
              [block](Claim& made) { made.block_.store(block, std::memory_order_relaxed); }, added)
          ->Held;
  if (added) return &claim;
  // The claim keeps the lowest block.
  uint64_t held = claim.block_.load(std::memory_order_relaxed);
  // A failed exchange reloads held: block 5 finding 7 tries again, and gets null if 3 was stored
  // meanwhile.
  do {
    if (held <= block) return nullptr;
  } while (!claim.block_.compare_exchange_weak(held, block, std::memory_order_relaxed));
  return &claim;
}

}  // namespace tarnwick
