#pragma once
// Work done by several threads and committed by one of its own, in the order it was submitted:
// a pipeline of one serial stage (the caller submits jobs in order), one parallel stage (workers
// turn each job into its result) and one serial stage (a committing thread commits the results
// strictly in submission order while the caller goes on submitting).
//
// At most depth jobs are in flight, so memory does not grow with the number of jobs: a Submit
// that finds no free slot waits for the oldest to be committed. A result's memory is kept in its
// slot and handed to the next job of that slot, so a result type whose members keep their
// capacity allocates only while it grows.
//
// With no worker (workers 0, or no thread could be started) the same stages run inline: Submit
// makes the job's result and commits it on the caller's thread before it returns, so one thread
// is this pipeline and not a second path through the caller's code.
//
// What a job's making throws is carried to its turn to be committed, as if the work had been
// done in order on one thread; what a commit throws, or a making's failure when its turn comes,
// stops the commits and is thrown in the caller's thread by the next Submit or by Finish. Finish
// returns once every job submitted is committed: what the commits changed is then the caller's
// to read. Stop (and the destructor) stops the threads, each ending the job in hand, and joins
// them; an owner whose make or commit uses its own members stops the work before they go.
//
// Jobs are taken and results marked done through atomics. A thread with nothing to do spins a
// while (Spin) before it sleeps, and is woken only when it sleeps, so that a scan of thousands of
// small files need not pay a system call per file and thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "scan/thread_group.h"

namespace tarnwick {

// How long a thread of the work that has nothing to do looks for something before it sleeps, in
// looks (some tens of nanoseconds each, with a yield every 64). 0: it sleeps at once.
struct Spin {
  int Looks = 0;
};

template <class Job, class Result>
class OrderedWork {
 public:
  // worker: the index (0 .. Workers() - 1; 0 inline) of the thread that makes the result, for
  // state of its own.
  using Make = std::function<void(size_t worker, Job& job, Result& result)>;
  using Commit = std::function<void(Job& job, Result& result)>;

  // Starts the committing thread and up to workers workers, of source when given. A thread the
  // host cannot start is done without: the work goes on with the workers it has (StartFailure
  // says why), inline when it has none.
  OrderedWork(size_t workers, size_t depth, Make make, Commit commit, Spin spin,
              ThreadSource* source = nullptr)
      : make_(std::move(make)),
        commit_(std::move(commit)),
        slots_(depth > 0 ? depth : 1),
        spin_(spin.Looks),
        threads_(source) {
    wanted_ = workers;
    if (workers == 0) return;
    if (!Start([this] { CommitInOrder(); })) return;
    for (size_t i = 0; i < workers; ++i) {
      if (!Start([this, i] { Work(i); })) break;
    }
    if (started_ == 1) Stop();  // the committer alone: inline
  }
  ~OrderedWork() { Stop(); }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The worker threads that run; 0 when the work runs inline.
  size_t Workers() const { return workers_; }
  // When fewer workers run than were asked for: the host's reason; empty otherwise.
  const std::string& StartFailure() const { return startFailure_; }
  size_t WorkersAsked() const { return wanted_; }

  void Submit(Job job) {
    if (workers_ == 0) {
      SubmitInline(std::move(job));
      return;
    }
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
    if (workers_ == 0) return;
    const uint64_t all = submitted_.load(std::memory_order_relaxed);
    WaitFor([&] { return committed_.load() == all; });
  }

  // Stops and joins the threads; jobs not yet committed are dropped. Once stopped, the work runs
  // inline no more: nothing may be submitted.
  void Stop() {
    if (started_ == 0) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_.store(true);
    }
    jobReady_.notify_all();
    resultReady_.notify_all();
    slotFree_.notify_all();
    threads_.Join();
    started_ = 0;
    workers_ = 0;
  }

 private:
  struct Slot {
    Job job{};
    Result result{};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
  };

  template <class Body>
  bool Start(Body&& body) {
    try {
      threads_.Start(std::forward<Body>(body));
    } catch (const std::system_error& error) {
      startFailure_ = error.what();
      return false;
    }
    workers_ = started_++;  // the first thread commits
    return true;
  }

  void SubmitInline(Job job) {
    Slot& slot = slots_.front();
    slot.job = std::move(job);
    make_(0, slot.job, slot.result);
    commit_(slot.job, slot.result);
  }

  // The caller's wait for ready(), which a commit makes come true; throws what stopped the
  // commits.
  template <class Ready>
  void WaitFor(Ready&& ready) {
    for (int i = 0; !ready() && !failed_.load(); ++i) {
      if (i < spin_) {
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
    for (int i = 0; i < spin_; ++i) {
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
  // While a worker spins, Submit wakes no other.
  bool WaitForJob(uint64_t& sequence) {
    ++lookingWorkers_;
    for (int i = 0; i < spin_; ++i) {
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
  const int spin_;
  size_t wanted_ = 0;
  size_t workers_ = 0;
  std::string startFailure_;
  ThreadGroup threads_;  // the committing thread, then the workers
  size_t started_ = 0;   // the committing thread and the workers
  std::mutex mutex_;     // for the sleeps alone
  std::condition_variable jobReady_;
  std::condition_variable resultReady_;
  std::condition_variable slotFree_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> idleWorkers_{0};
  std::atomic<int> lookingWorkers_{0};  // awake, spinning for a job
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
