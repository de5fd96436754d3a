#pragma once
// The threads a piece of the scan's work runs on, started for it and joined at its end: threads of
// their own, or bodies given to a ThreadSource that keeps its threads from work to work (a fuzz
// target, which runs two scans for every input and would otherwise start some twenty threads per
// input for the walk's read-ahead, the pipeline and the summaries).

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace tarnwick {

// Where a work's threads come from.
class ThreadSource {
 public:
  virtual ~ThreadSource() = default;
  // Runs body on a thread of the source's from now on, then done once that thread is free for
  // another body (so that a body given after done need not start a thread); throws
  // std::system_error when it has none.
  virtual void Run(std::function<void()> body, std::function<void()> done) = 0;
};

// How many threads a piece of work may take (the caller's among them, where it says so), and
// where they come from (null: started for it).
struct Threads {
  Threads(unsigned count = 1, ThreadSource* source = nullptr) : Count(count), Source(source) {}
  unsigned Count;
  ThreadSource* Source;
};

class ThreadGroup {
 public:
  explicit ThreadGroup(ThreadSource* source = nullptr) : source_(source) {}
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;
  ~ThreadGroup() { Join(); }

  // Runs body on a thread of the group's; throws std::system_error when none can be had. A thread
  // of its own starts only while kRoomKept of address space stays free beside its stack: where a
  // limit on the address space ends the starts, the threads that did start can still allocate.
  void Start(std::function<void()> body) {
    if (source_ == nullptr) {
      const platform::HeldAddressSpace room(kRoomKept);
      if (!room.Held()) throw std::system_error(std::make_error_code(std::errc::not_enough_memory));
      threads_.emplace_back(std::move(body));
      return;
    }
    {
      const std::lock_guard<std::mutex> held(lock_);
      ++running_;
    }
    try {
      source_->Run(std::move(body), [this] {
        // Under the lock to the end: once Join sees none running, no body touches the group.
        const std::lock_guard<std::mutex> held(lock_);
        if (--running_ == 0) done_.notify_all();
      });
    } catch (...) {
      const std::lock_guard<std::mutex> held(lock_);
      --running_;
      throw;
    }
  }

  // Returns once every body started has returned.
  void Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    std::unique_lock<std::mutex> held(lock_);
    done_.wait(held, [this] { return running_ == 0; });
  }

 private:
  static constexpr size_t kRoomKept = size_t{32} << 20;
  ThreadSource* const source_;
  std::vector<std::thread> threads_;  // without a source
  std::mutex lock_;
  std::condition_variable done_;
  size_t running_ = 0;  // bodies given to the source that have not returned
};

}  // namespace tarnwick
