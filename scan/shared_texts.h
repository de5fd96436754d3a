#pragma once
// Texts that any number of threads look up and add at once, each with a value of its own: the
// table behind the spelling claims and the texture list, where most look-ups find a text added
// before. A look-up takes no lock; an addition takes the lock of its shard (the texts are split
// into shards by hash). A text and its item never move once added, so a look-up may read an item
// while another thread adds; a shard's index is replaced, not changed in place, when it grows,
// and the indexes it replaced stay until Clear for look-ups still in them.
//
// What a value holds beyond what it was made with is the caller's to guard: atomics, or the
// shard's lock (LockOf). Costs per text: the item, its bytes, and 5 to 11 bytes of index (the
// current one and those it replaced).

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

namespace tarnwick {

template <class Value>
class SharedTexts {
 public:
  struct Item {
    const char* Text = nullptr;  // in the shard's texts, which never move
    uint32_t Length = 0;
    Value Held{};
    std::string_view View() const { return {Text, Length}; }
  };

  SharedTexts() = default;
  SharedTexts(const SharedTexts&) = delete;
  SharedTexts& operator=(const SharedTexts&) = delete;

  // The hash every text is placed by; hash is HashOf(text) wherever a text's hash is asked for.
  static uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

  // The item of text, or null.
  Item* Find(std::string_view text, uint64_t hash) const {
    const Shard& shard = ShardOf(hash);
    return FindIn(shard, shard.index.load(std::memory_order_acquire), text, hash);
  }
  // The item of text; when there is none, one made under the shard's lock, with its value set by
  // make(value) before any other thread can find it, and added set.
  template <class Make>
  Item* FindOrAdd(std::string_view text, uint64_t hash, Make&& make, bool& added) {
    added = false;
    if (Item* item = Find(text, hash)) return item;
    const std::lock_guard<std::mutex> held(LockOf(hash));
    return FindOrAddLocked(text, hash, make, added);
  }
  // The same, for a caller that holds LockOf(hash).
  template <class Make>
  Item* FindOrAddLocked(std::string_view text, uint64_t hash, Make&& make, bool& added) {
    Shard& shard = ShardOf(hash);
    // Another thread may have added it since a look without the lock.
    added = false;
    if (Item* item = FindIn(shard, shard.index.load(std::memory_order_relaxed), text, hash)) {
      return item;
    }
    added = true;
    return Add(shard, text, hash, make);
  }
  // The lock of the shard of hash: held by every addition to the shard.
  std::mutex& LockOf(uint64_t hash) { return ShardOf(hash).lock; }
  // Keeps text (in the shard of hash's texts, which never move) for a value to point at; under
  // the shard's lock.
  const char* Keep(uint64_t hash, std::string_view text) { return KeepIn(ShardOf(hash), text); }

  // Once no thread adds any more: every item, shard by shard.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Shard& shard : shards_) {
      for (size_t i = 0; i < shard.items; ++i) visit(ItemAt(shard, i));
    }
  }
  size_t Size() const {
    size_t size = 0;
    for (const Shard& shard : shards_) size += shard.items;
    return size;
  }
  void Clear() {
    for (Shard& shard : shards_) {
      const std::lock_guard<std::mutex> held(shard.lock);
      shard.index.store(nullptr, std::memory_order_relaxed);
      shard.chunks.store(nullptr, std::memory_order_relaxed);
      shard.items = 0;
      std::vector<std::unique_ptr<Index>>().swap(shard.indexes);
      std::vector<std::unique_ptr<Chunks>>().swap(shard.directories);
      std::vector<std::unique_ptr<Item[]>>().swap(shard.itemMemory);
      std::vector<std::unique_ptr<char[]>>().swap(shard.texts);
      shard.textSize = 0;
      shard.textUsed = 0;
    }
  }

 private:
  static constexpr size_t kShards = 64;
  static constexpr size_t kFirstSlots = 64;
  static constexpr size_t kChunk = 64;  // items
  static constexpr size_t kFirstTexts = size_t{1} << 10;
  static constexpr size_t kMostTexts = size_t{16} << 10;  // bytes of one block of texts

  // Slots hold their item's number + 1 in the high 24 bits (0: free) and 8 bits of its text's
  // hash, the tag; the slot's place comes from other bits of the hash.
  struct Index {
    explicit Index(size_t size)
        : mask(size - 1), slots(std::make_unique<std::atomic<uint32_t>[]>(size)) {}
    size_t mask;
    std::unique_ptr<std::atomic<uint32_t>[]> slots;
  };
  static constexpr size_t kMostItems = (size_t{1} << 24) - 2;
  // The places of a shard's chunks of items, replaced (never changed in place) when it grows.
  struct Chunks {
    explicit Chunks(size_t size) : places(std::make_unique<Item*[]>(size)), size(size) {}
    std::unique_ptr<Item*[]> places;
    size_t size;
  };
  struct alignas(64) Shard {
    std::atomic<const Index*> index{nullptr};
    std::atomic<Chunks*> chunks{nullptr};
    std::mutex lock;  // for additions; what follows is the adders' alone
    size_t items = 0;
    std::vector<std::unique_ptr<Index>> indexes;  // the current last
    std::vector<std::unique_ptr<Chunks>> directories;
    std::vector<std::unique_ptr<Item[]>> itemMemory;
    std::vector<std::unique_ptr<char[]>> texts;
    size_t textSize = 0;  // of the last of texts
    size_t textUsed = 0;
  };

  // The low bits choose the shard; the tag and the place come from others.
  static uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 8) & 0xFF; }
  static size_t PlaceOf(uint64_t hash) { return static_cast<size_t>(hash >> 32); }
  const Shard& ShardOf(uint64_t hash) const { return shards_[hash % kShards]; }
  Shard& ShardOf(uint64_t hash) { return shards_[hash % kShards]; }

  static Item& ItemAt(const Shard& shard, size_t number) {
    return shard.chunks.load(std::memory_order_acquire)->places[number / kChunk][number % kChunk];
  }

  static Item* FindIn(const Shard& shard, const Index* index, std::string_view text,
                      uint64_t hash) {
    if (index == nullptr) return nullptr;
    const uint32_t tag = TagOf(hash);
    for (size_t at = PlaceOf(hash) & index->mask;; at = (at + 1) & index->mask) {
      const uint32_t slot = index->slots[at].load(std::memory_order_acquire);
      if (slot == 0) return nullptr;
      if ((slot & 0xFF) != tag) continue;
      Item& item = ItemAt(shard, (slot >> 8) - 1);
      if (item.Length == text.size() && std::memcmp(item.Text, text.data(), text.size()) == 0) {
        return &item;
      }
    }
  }

  static const char* KeepIn(Shard& shard, std::string_view text) {
    if (text.empty()) return "";
    if (text.size() > shard.textSize - shard.textUsed) {
      // Blocks grow with the shard, so that a small table takes little.
      const size_t next =
          shard.textSize == 0 ? kFirstTexts : std::min(2 * shard.textSize, kMostTexts);
      shard.textSize = std::max(next, text.size());
      shard.texts.push_back(std::make_unique_for_overwrite<char[]>(shard.textSize));
      shard.textUsed = 0;
    }
    char* kept = shard.texts.back().get() + shard.textUsed;
    std::memcpy(kept, text.data(), text.size());
    shard.textUsed += text.size();
    return kept;
  }

  static void Grow(Shard& shard) {
    const Index* old = shard.index.load(std::memory_order_relaxed);
    auto grown = std::make_unique<Index>(old == nullptr ? kFirstSlots : 2 * (old->mask + 1));
    if (old != nullptr) {
      for (size_t i = 0; i <= old->mask; ++i) {
        const uint32_t slot = old->slots[i].load(std::memory_order_relaxed);
        if (slot == 0) continue;
        // The text's hash again, for its place.
        size_t at = PlaceOf(HashOf(ItemAt(shard, (slot >> 8) - 1).View())) & grown->mask;
        while (grown->slots[at].load(std::memory_order_relaxed) != 0) at = (at + 1) & grown->mask;
        grown->slots[at].store(slot, std::memory_order_relaxed);
      }
    }
    shard.index.store(grown.get(), std::memory_order_release);
    shard.indexes.push_back(std::move(grown));
  }

  // Room for item number shard.items.
  static void MakeRoom(Shard& shard) {
    const size_t chunk = shard.items / kChunk;
    Chunks* chunks = shard.chunks.load(std::memory_order_relaxed);
    if (chunks != nullptr && chunk < chunks->size && chunks->places[chunk] != nullptr) return;
    if (chunks == nullptr || chunk >= chunks->size) {
      auto grown = std::make_unique<Chunks>(chunks == nullptr ? 4 : 2 * chunks->size);
      if (chunks != nullptr) std::copy_n(chunks->places.get(), chunks->size, grown->places.get());
      chunks = grown.get();
      shard.directories.push_back(std::move(grown));
    }
    shard.itemMemory.push_back(std::make_unique<Item[]>(kChunk));
    // Written before any slot of the chunk's items is published, and read only after.
    chunks->places[chunk] = shard.itemMemory.back().get();
    shard.chunks.store(chunks, std::memory_order_release);
  }

  template <class Make>
  static Item* Add(Shard& shard, std::string_view text, uint64_t hash, Make& make) {
    const Index* index = shard.index.load(std::memory_order_relaxed);
    // At most three quarters full: the tags keep probes short, and the indexes replaced stay.
    if (index == nullptr || 4 * (shard.items + 1) > 3 * (index->mask + 1)) {
      Grow(shard);
      index = shard.index.load(std::memory_order_relaxed);
    }
    if (shard.items > kMostItems) throw std::bad_alloc();
    MakeRoom(shard);
    const size_t number = shard.items;
    Item& item = ItemAt(shard, number);
    item.Text = KeepIn(shard, text);
    item.Length = static_cast<uint32_t>(text.size());
    make(item.Held);
    ++shard.items;
    size_t at = PlaceOf(hash) & index->mask;
    while (index->slots[at].load(std::memory_order_relaxed) != 0) at = (at + 1) & index->mask;
    // Published last: whoever finds the slot finds the item whole.
    index->slots[at].store(static_cast<uint32_t>(number + 1) << 8 | TagOf(hash),
                           std::memory_order_release);
    return &item;
  }

  std::array<Shard, kShards> shards_;
};

}  // namespace tarnwick
