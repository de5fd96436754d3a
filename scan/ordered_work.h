#pragma once
// Work done by several threads and committed by one of its own, in the order it was submitted.
//
// The caller's thread submits jobs one by one; worker threads turn each into its result; a
// committing thread of the work's own commits the results strictly in submission order, while the
// caller goes on submitting. At most depth jobs are in flight, so memory does not grow with the
// number of jobs: a Submit that finds no free slot waits for the oldest to be committed. A
// result's memory is kept in its slot and handed to the next job of that slot, so a result type
// whose members keep their capacity allocates only while it grows.
//
// What a job's making throws is carried to its turn to be committed, as if the work had been
// done in order on one thread; what a commit throws, or a making's failure when its turn comes,
// stops the commits and is thrown in the caller's thread by the next Submit or by Finish. Finish
// returns once every job submitted is committed: what the commits changed is then the caller's
// to read. The destructor stops the threads (each ends the job in hand) and joins them.
//
// Jobs are taken and results marked done through atomics; a thread with nothing to do looks a
// moment before it sleeps, and is woken only when it sleeps, so that a scan of thousands of small
// files does not pay a system call per file and thread.

#include <atomic>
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
      : make_(std::move(make)),
        commit_(std::move(commit)),
        slots_(depth > 0 ? depth : 1),
        watches_(std::thread::hardware_concurrency() >= workers + 3 ? kLongWatches : kWatches) {
    threads_.reserve(workers + 1);
    for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Work(i); });
    threads_.emplace_back([this] { CommitInOrder(); });
  }
  ~OrderedWork() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_.store(true);
    }
    jobReady_.notify_all();
    resultReady_.notify_all();
    slotFree_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  void Submit(Job job) {
    const uint64_t sequence = submitted_.load(std::memory_order_relaxed);
    WaitFor([&] { return sequence - committed_.load() < slots_.size(); });
    Slot& slot = slots_[sequence % slots_.size()];
    slot.job = std::move(job);
    slot.done.store(false, std::memory_order_relaxed);
    submitted_.store(sequence + 1);
    // A worker that is looking for a job takes this one; one asleep is woken only when none is.
    if (lookingWorkers_.load() == 0 && idleWorkers_.load() > 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobReady_.notify_one();
    }
  }

  // Waits until every job submitted is committed.
  void Finish() {
    const uint64_t all = submitted_.load(std::memory_order_relaxed);
    WaitFor([&] { return committed_.load() == all; });
  }

 private:
  struct Slot {
    Job job{};
    Result result{};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
  };
  // Looks for work before a thread sleeps: some tens of microseconds with the yields between, and
  // some hundreds where the threads leave cores to spare, which spares most sleeps and wakes when
  // jobs come every hundred microseconds or so.
  static constexpr int kWatches = 4096;
  static constexpr int kLongWatches = 65536;

  // The caller's wait for ready(), which a commit makes come true; throws what stopped the
  // commits.
  template <class Ready>
  void WaitFor(Ready&& ready) {
    for (int i = 0; !ready() && !failed_.load(); ++i) {
      if (i < watches_) {
        if (i % 64 == 63) std::this_thread::yield();
        continue;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      callerWaits_.store(true);
      slotFree_.wait(lock, [&] { return ready() || failed_.load(); });
      callerWaits_.store(false);
    }
    if (failed_.load()) std::rethrow_exception(failure_);
  }

  // The committing thread: each result in turn, until the work stops or a commit fails.
  void CommitInOrder() {
    for (uint64_t next = 0;; ++next) {
      Slot& slot = slots_[next % slots_.size()];
      if (!WaitUntilMade(next, slot)) return;
      try {
        if (slot.failure) std::rethrow_exception(std::exchange(slot.failure, nullptr));
        commit_(slot.job, slot.result);
      } catch (...) {
        failure_ = std::current_exception();
        failed_.store(true);
        WakeCaller();
        return;
      }
      committed_.store(next + 1);
      if (callerWaits_.load()) WakeCaller();
    }
  }

  // False when the work stops first.
  bool WaitUntilMade(uint64_t sequence, const Slot& slot) {
    const auto made = [&] { return sequence < submitted_.load() && slot.done.load(); };
    for (int i = 0; i < watches_; ++i) {
      if (made()) return true;
      if (stopping_.load()) return false;
      if (i % 64 == 63) std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    committerWaits_.store(true);
    resultReady_.wait(lock, [&] { return made() || stopping_.load(); });
    committerWaits_.store(false);
    return made();
  }

  void WakeCaller() {
    const std::lock_guard<std::mutex> lock(mutex_);
    slotFree_.notify_one();
  }

  // Takes the next job submitted and not yet taken; false when there is none.
  bool Take(uint64_t& sequence) {
    uint64_t next = taken_.load();
    while (next < submitted_.load()) {
      if (taken_.compare_exchange_weak(next, next + 1)) {
        sequence = next;
        return true;
      }
    }
    return false;
  }

  // Waits for a job to take; false once the work stops. The count of idle workers is raised
  // before the last look for a job, so that a job submitted meanwhile either is seen or wakes.
  // While a worker looks, Submit wakes no other.
  bool WaitForJob(uint64_t& sequence) {
    ++lookingWorkers_;
    for (int i = 0; i < watches_; ++i) {
      if (stopping_.load()) {
        --lookingWorkers_;
        return false;
      }
      if (Take(sequence)) {
        --lookingWorkers_;
        return true;
      }
      if (i % 64 == 63) std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Counted idle before it stops looking: a Submit in between sees the one or the other.
    ++idleWorkers_;
    --lookingWorkers_;
    for (;;) {
      if (stopping_.load()) {
        --idleWorkers_;
        return false;
      }
      if (Take(sequence)) {
        --idleWorkers_;
        return true;
      }
      jobReady_.wait(lock);
    }
  }

  void Work(size_t worker) {
    uint64_t sequence = 0;
    while (!stopping_.load() && (Take(sequence) || WaitForJob(sequence))) {
      Slot& slot = slots_[sequence % slots_.size()];
      try {
        make_(worker, slot.job, slot.result);
      } catch (...) {
        slot.failure = std::current_exception();
      }
      slot.done.store(true);
      if (committerWaits_.load()) {
        const std::lock_guard<std::mutex> lock(mutex_);
        resultReady_.notify_one();
      }
    }
  }

  Make make_;
  Commit commit_;
  std::vector<Slot> slots_;
  const int watches_;
  std::vector<std::thread> threads_;  // the workers, then the committing thread
  std::mutex mutex_;                  // for the sleeps alone
  std::condition_variable jobReady_;
  std::condition_variable resultReady_;
  std::condition_variable slotFree_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> idleWorkers_{0};
  std::atomic<int> lookingWorkers_{0};  // awake, watching for a job
  std::atomic<bool> committerWaits_{false};
  std::atomic<bool> callerWaits_{false};
  // Sequence numbers: jobs submitted (by the caller's thread alone), taken by a worker, committed
  // (by the committing thread alone).
  std::atomic<uint64_t> submitted_{0};
  std::atomic<uint64_t> taken_{0};
  std::atomic<uint64_t> committed_{0};
  // What stopped the commits, written before failed_ is set.
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
};

}  // namespace tarnwick
