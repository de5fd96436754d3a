#include "scan/thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "scan/block_list.h"
#include "scan/on_threads.h"
#include "tests/support/kept_threads.h"

namespace tarnwick {
namespace {

// Two groups on one source at once, as the scan's read-ahead and its workers are: each group's
// Join waits for its own bodies alone, so the first returns while the second's body still runs.
TEST(ThreadGroup, JoinWaitsForItsOwnBodiesAloneOnASharedSource) {
  test_support::KeptThreads source;
  std::mutex lock;
  std::condition_variable changed;
  bool release = false;
  std::atomic<int> done{0};
  ThreadGroup held(&source);
  held.Start([&] {
    std::unique_lock<std::mutex> waiting(lock);
    changed.wait(waiting, [&] { return release; });
  });
  {
    ThreadGroup quick(&source);
    for (int i = 0; i < 3; ++i) quick.Start([&done] { ++done; });
    quick.Join();
    EXPECT_EQ(done.load(), 3);
  }
  {
    const std::lock_guard<std::mutex> releasing(lock);
    release = true;
  }
  changed.notify_all();
  held.Join();
}

// A kept thread that is slow to reach its wait still counts as free: while it starts, another
// takes the body it was started for, and the next works find enough threads without a third.
TEST(KeptThreads, AThreadSlowToStartCountsAsFree) {
  class FirstSlowToStart : public test_support::KeptThreads {
   protected:
    void Starting() override {
      if (started_++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

   private:
    std::atomic<int> started_{0};
  };
  FirstSlowToStart source;
  const auto briefly = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
  for (int round = 0; round < 3; ++round) {
    ThreadGroup group(&source);
    group.Start(briefly);
    group.Start(briefly);
    group.Join();
  }
  EXPECT_EQ(source.Started(), 2u);
}

// Every task runs once, whether the threads are the group's own or a source's; what a task throws
// comes out once every thread has stopped.
TEST(ThreadGroup, RunOnThreadsRunsEveryTaskOnceAndCarriesAFailure) {
  test_support::KeptThreads source;
  for (ThreadSource* from :
       {static_cast<ThreadSource*>(nullptr), static_cast<ThreadSource*>(&source)}) {
    std::vector<std::atomic<int>> runs(500);
    RunOnThreads(runs.size(), Threads(4, from), [&runs](size_t i) { ++runs[i]; });
    for (const std::atomic<int>& count : runs) ASSERT_EQ(count.load(), 1);
    EXPECT_THROW(RunOnThreads(100, Threads(4, from),
                              [](size_t i) {
                                if (i == 37) throw std::runtime_error("task 37");
                              }),
                 std::runtime_error);
  }
}

// Items stay where they are as the list grows past its blocks, in order; Clear empties it.
TEST(BlockList, KeepsItsItemsInOrderAcrossBlocks) {
  BlockList<int, 4> list;
  EXPECT_TRUE(list.empty());
  std::vector<const int*> places;
  for (int i = 0; i < 11; ++i) {
    list.push_back(i * 3);
    places.push_back(&list[static_cast<size_t>(i)]);
  }
  ASSERT_EQ(list.size(), 11u);
  int expected = 0;
  for (const int item : list) {
    EXPECT_EQ(item, expected);
    expected += 3;
  }
  for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ(places[i], &list[i]);
  list.Clear();
  EXPECT_TRUE(list.empty());
  list.push_back(7);
  EXPECT_EQ(list[0], 7);
}

}  // namespace
}  // namespace tarnwick
