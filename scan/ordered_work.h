#pragma once
// Work done by several threads and committed by one, in the order it was submitted.
//
// The caller's thread submits jobs one by one; worker threads turn each into its result; the
// caller's thread commits the results strictly in submission order, inside Submit and Finish. At
// most depth jobs are in flight, so memory does not grow with the number of jobs: a Submit that
// finds no free slot commits (waiting for it where need be) the oldest result first. A result's
// memory is kept in its slot and handed to the next job of that slot, so a result type whose
// members keep their capacity allocates only while it grows.
//
// What a job's making throws is carried to the caller's thread and thrown there when that job's
// turn to be committed comes, as if the work had been done in order on one thread; what a commit
// throws leaves Submit or Finish. Either way the destructor stops the workers (each ends the job
// in hand) and joins them.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick {

template <class Job, class Result>
class OrderedWork {
 public:
  // worker: the index (0 .. workers - 1) of the thread that makes the result, for state of its own.
  using Make = std::function<void(size_t worker, Job& job, Result& result)>;
  using Commit = std::function<void(Job& job, Result& result)>;

  OrderedWork(size_t workers, size_t depth, Make make, Commit commit)
      : make_(std::move(make)), commit_(std::move(commit)), slots_(depth > 0 ? depth : 1) {
    threads_.reserve(workers);
    for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Work(i); });
  }
  ~OrderedWork() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    jobReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  void Submit(Job job) {
    while (submitted_ - committed_ >= slots_.size()) CommitNext();
    Slot& slot = slots_[submitted_ % slots_.size()];
    slot.job = std::move(job);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slot.done = false;
      ++submitted_;
    }
    jobReady_.notify_one();
    // Results that are ready go out at once, so that what the commit shows keeps pace.
    while (committed_ < submitted_ && Ready(committed_)) CommitNext();
  }

  // Commits every job submitted, waiting for those still being made.
  void Finish() {
    while (committed_ < submitted_) CommitNext();
  }

 private:
  struct Slot {
    Job job{};
    Result result{};
    bool done = false;
    std::exception_ptr failure;
  };

  bool Ready(uint64_t sequence) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return slots_[sequence % slots_.size()].done;
  }

  void CommitNext() {
    Slot& slot = slots_[committed_ % slots_.size()];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      resultReady_.wait(lock, [&] { return slot.done; });
    }
    ++committed_;
    if (slot.failure) std::rethrow_exception(std::exchange(slot.failure, nullptr));
    commit_(slot.job, slot.result);
  }

  void Work(size_t worker) {
    for (;;) {
      uint64_t sequence = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        jobReady_.wait(lock, [&] { return stopping_ || taken_ < submitted_; });
        if (stopping_) return;
        sequence = taken_++;
      }
      Slot& slot = slots_[sequence % slots_.size()];
      try {
        make_(worker, slot.job, slot.result);
      } catch (...) {
        slot.failure = std::current_exception();
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.done = true;
      }
      resultReady_.notify_one();
    }
  }

  Make make_;
  Commit commit_;
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable resultReady_;
  bool stopping_ = false;
  // Sequence numbers: jobs submitted, taken by a worker, committed. submitted_ and taken_ are
  // guarded by mutex_; committed_ is the caller's thread's alone.
  uint64_t submitted_ = 0;
  uint64_t taken_ = 0;
  uint64_t committed_ = 0;
};

}  // namespace tarnwick
