#pragma once
// A ThreadSource (scan/thread_group.h) that keeps its threads from work to work: a body is given a
// thread that waits for one, or a new thread when none waits, so that every body runs at once and
// no thread is started twice for works in turn. For the fuzz target, which scans at every input,
// and the tests of the source's use.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "scan/thread_group.h"

namespace tarnwick::test_support {

class KeptThreads : public ThreadSource {
 public:
  KeptThreads() = default;
  KeptThreads(const KeptThreads&) = delete;
  KeptThreads& operator=(const KeptThreads&) = delete;
  ~KeptThreads() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    bodyGiven_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Run(std::function<void()> body, std::function<void()> done) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    bodies_.push_back({std::move(body), std::move(done)});
    if (bodies_.size() > waiting_) {
      // Free from its start: a thread not yet at its wait will still take a body, so the next
      // body need not start another.
      try {
        threads_.emplace_back([this] { Serve(); });
      } catch (...) {
        bodies_.pop_back();  // never run: the caller hears it was not taken
        throw;
      }
      ++waiting_;
    }
    bodyGiven_.notify_one();
  }

  // The threads started so far.
  size_t Started() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
  }

 protected:
  // Called by each thread as it starts, before it waits for a body.
  virtual void Starting() {}

 private:
  struct Given {
    std::function<void()> Body;
    std::function<void()> Done;
  };

  void Serve() {
    Starting();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      bodyGiven_.wait(lock, [this] { return ending_ || !bodies_.empty(); });
      if (ending_) return;
      Given given = std::move(bodies_.front());
      bodies_.pop_front();
      --waiting_;
      lock.unlock();
      given.Body();
      lock.lock();
      // Free again before the body's owner hears that it is done.
      ++waiting_;
      lock.unlock();
      given.Done();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable bodyGiven_;
  std::deque<Given> bodies_;
  size_t waiting_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tarnwick::test_support
