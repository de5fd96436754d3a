#include "scan/spelling_claims.h"
#include "scan/give_back.h"

#include <cstring>
#include <functional>

namespace tarnwick {

const SpellingClaims::Claim* SpellingClaims::Take(std::string_view text, uint64_t block) {
  const uint64_t hash = std::hash<std::string_view>{}(text);
  Shard& shard = shards_[hash % kShards];
  const std::lock_guard<std::mutex> held(shard.lock);
  TaggedTable::Slot& slot = shard.index.Probe(hash, [&](uint32_t index) {
    const Claim& claim = shard.claims[index];
    return claim.hash_ == hash && claim.length_ == text.size() &&
           std::memcmp(shard.pool.data() + claim.at_, text.data(), text.size()) == 0;
  });
  if (slot.Index != 0) {
    Claim& claim = shard.claims[slot.Index - 1];
    if (claim.block_.load(std::memory_order_relaxed) <= block) return nullptr;
    claim.block_.store(block, std::memory_order_relaxed);
    return &claim;
  }
  Claim& claim = shard.claims.emplace_back();
  claim.block_.store(block, std::memory_order_relaxed);
  claim.hash_ = hash;
  claim.at_ = static_cast<uint32_t>(shard.pool.size());
  claim.length_ = static_cast<uint32_t>(text.size());
  shard.pool.append(text);
  shard.index.Take(slot, static_cast<uint32_t>(shard.claims.size() - 1), hash);
  return &claim;
}

void SpellingClaims::Clear() {
  for (Shard& shard : shards_) {
    const std::lock_guard<std::mutex> held(shard.lock);
    std::deque<Claim>().swap(shard.claims);
    GiveBack(shard.pool);
    shard.index.Clear();
  }
}

}  // namespace tarnwick
