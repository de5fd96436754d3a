#pragma once
// A list that grows in blocks of a fixed number of items: growing never moves what it holds, so it
// has no slack beyond its last block and no copy while it grows, and an empty list holds no memory
// (a std::deque takes two allocations empty, which a table of many such lists pays for each).

#include <cstddef>
#include <memory>
#include <vector>

#include "scan/give_back.h"

namespace tarnwick {

template <class T, size_t kBlock = 256>
class BlockList {
 public:
  void push_back(const T& item) {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
    (*this)[size_++] = item;
  }
  T& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Gives the memory back.
  void Clear() {
    GiveBack(blocks_);
    size_ = 0;
  }

  class const_iterator {
   public:
    const_iterator(const BlockList& list, size_t at) : list_(&list), at_(at) {}
    const T& operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

   private:
    const BlockList* list_;
    size_t at_;
  };
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, size_}; }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t size_ = 0;
};

}  // namespace tarnwick
