#pragma once
// Which file of the walk first holds a texture spelling, when several threads form the files'
// blocks at once and out of order. The thread that forms block n claims each spelling the block
// holds with n; a claim holds the lowest block number that claimed it. When block n is committed,
// every block before it has been formed and has claimed its spellings, so a spelling whose claim
// is still n first appears in block n: the texture list takes it then, in walk order, and the
// committer asks nothing for the many spellings met again.
//
// Any number of threads may claim at once: the table is split into shards by hash, each behind a
// lock of its own. About 60 bytes per spelling, kept for the run.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "scan/tagged_table.h"

namespace tarnwick {

class SpellingClaims {
 public:
  // A spelling's claim: the lowest block number that claimed it.
  class Claim {
   public:
    // Whether block (now being committed, every block before it formed) first holds the spelling.
    bool FirstIn(uint64_t block) const { return block_.load(std::memory_order_relaxed) == block; }

   private:
    friend class SpellingClaims;
    std::atomic<uint64_t> block_{0};
    uint64_t hash_ = 0;
    uint32_t at_ = 0;  // the text, in its shard's pool
    uint32_t length_ = 0;
  };

  // Claims text for block. Null when a block before it, or block itself, claimed the spelling
  // already: it is not new in block then. Otherwise the claim, to ask when block is committed.
  const Claim* Take(std::string_view text, uint64_t block);
  void Clear();

 private:
  static constexpr size_t kShards = 64;
  struct Shard {
    std::mutex lock;
    std::deque<Claim> claims;  // in blocks: a claim stays where it is
    std::string pool;
    TaggedTable index;
  };
  std::array<Shard, kShards> shards_;
};

}  // namespace tarnwick
