#pragma once
// Tasks 0 .. count - 1 run on up to threads.Count threads (the caller's among them), each task
// once, in no particular order; returns when all are done. A thread the host cannot start is done
// without. What a task throws is thrown by the caller once every thread has stopped.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>

#include "scan/thread_group.h"

namespace tarnwick {

template <class Task>
void RunOnThreads(size_t count, Threads threads, Task&& task) {
  std::atomic<size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> held(failureLock);
        if (!failure) failure = std::current_exception();
        next.store(count);
      }
    }
  };
  {
    ThreadGroup helpers(threads.Source);
    const size_t wanted = std::min<size_t>(threads.Count, count);
    for (size_t i = 1; i < wanted; ++i) {
      try {
        helpers.Start(run);
      } catch (const std::system_error&) {
        break;
      }
    }
    run();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarnwick
