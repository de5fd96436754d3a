#include "scan/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/kept_threads.h"

namespace tarnwick {
namespace {

using Work = OrderedWork<int, std::string>;

// Makes take more or less time, at random: the commits come in submission order all the same,
// and no more jobs than the depth are ever in flight; inline (no worker) too. Threads that sleep
// at once (no spin) take the paths of sleeping and waking at every turn.
TEST(OrderedWork, CommitsInSubmissionOrderWithABoundedNumberInFlight) {
  for (const int spin : {0, 4096}) {
    for (const size_t workers : {0, 1, 2, 3, 8}) {
      for (const size_t depth : {1, 2, 5, 32}) {
        std::atomic<int> inFlight{0};
        std::atomic<int> mostInFlight{0};
        std::vector<int> committed;
        {
          Work work(
              workers, depth,
              [&](size_t worker, int& job, std::string& result) {
                EXPECT_LT(worker, std::max<size_t>(workers, 1));
                const int now = ++inFlight;
                for (int most = mostInFlight;
                     now > most && !mostInFlight.compare_exchange_weak(most, now);) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds((job * 7919) % 300));
                result = std::to_string(job);
              },
              [&](int& job, std::string& result) {
                --inFlight;
                EXPECT_EQ(result, std::to_string(job));
                committed.push_back(job);
              },
              Spin{spin});
          EXPECT_EQ(work.Workers(), workers);
          for (int job = 0; job < 200; ++job) work.Submit(job);
          work.Finish();
        }
        std::vector<int> expected(200);
        for (int i = 0; i < 200; ++i) expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(committed, expected)
            << workers << " workers, depth " << depth << ", spin " << spin;
        EXPECT_LE(mostInFlight.load(), static_cast<int>(depth)) << workers << " workers";
      }
    }
  }
}

// A result's memory goes to the next job of its slot.
TEST(OrderedWork, ResultsKeepTheirMemoryFromJobToJob) {
  std::vector<size_t> capacities;
  Work work(
      2, 1, [](size_t, int& job, std::string& result) { result.assign(job == 0 ? 1000 : 1, 'x'); },
      [&](int&, std::string& result) { capacities.push_back(result.capacity()); }, Spin{64});
  work.Submit(0);
  work.Submit(1);
  work.Finish();
  ASSERT_EQ(capacities.size(), 2u);
  EXPECT_GE(capacities[1], 1000u);
}

// What a make throws comes out when its job's turn comes: every job before it is committed, none
// after it; what a commit throws likewise. The workers then stop.
TEST(OrderedWork, FailuresComeOutInTheirTurn) {
  for (const size_t workers : {0, 4}) {
    for (const bool inCommit : {false, true}) {
      std::vector<int> committed;
      try {
        Work work(
            workers, 8,
            [&](size_t, int& job, std::string&) {
              if (!inCommit && job == 37) throw std::runtime_error("make 37");
            },
            [&](int& job, std::string&) {
              if (inCommit && job == 37) throw std::runtime_error("commit 37");
              committed.push_back(job);
            },
            Spin{64});
        for (int job = 0; job < 100; ++job) work.Submit(job);
        work.Finish();
        ADD_FAILURE() << "nothing thrown";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), inCommit ? "commit 37" : "make 37");
      }
      ASSERT_EQ(committed.size(), 37u) << inCommit;
      for (int i = 0; i < 37; ++i) EXPECT_EQ(committed[static_cast<size_t>(i)], i);
    }
  }
}

// Works in turn on one source of threads: each commits every job in order, makes them on the
// source's threads alone, and gives its threads back when it stops, so the works that follow take
// the same threads: no more than the four (three makers, one committer) a work runs at once.
TEST(OrderedWork, WorksInTurnShareTheThreadsOfTheirSource) {
  test_support::KeptThreads source;
  std::set<std::thread::id> makers;
  std::mutex mutex;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int> committed;
    {
      Work work(
          3, 12,
          [&](size_t, int& job, std::string& result) {
            const std::lock_guard<std::mutex> lock(mutex);
            makers.insert(std::this_thread::get_id());
            result = std::to_string(job);
          },
          [&](int& job, std::string& result) {
            EXPECT_EQ(result, std::to_string(job));
            committed.push_back(job);
          },
          Spin{0}, &source);
      EXPECT_EQ(work.Workers(), 3u);
      for (int job = 0; job < 100; ++job) work.Submit(job);
      work.Finish();
    }
    ASSERT_EQ(committed.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(committed[static_cast<size_t>(i)], i);
  }
  EXPECT_LE(source.Started(), 4u);
  EXPECT_LE(makers.size(), source.Started());
  EXPECT_EQ(makers.count(std::this_thread::get_id()), 0u);
}

// A source that has no more threads to give: the work goes on with those it gave, and says why.
TEST(OrderedWork, SourceOutOfThreadsLeavesTheWorkWithThoseItGave) {
  class TwoThreads : public test_support::KeptThreads {
   public:
    void Run(std::function<void()> body, std::function<void()> done) override {
      if (given_++ == 2)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      KeptThreads::Run(std::move(body), std::move(done));
    }

   private:
    int given_ = 0;
  };
  TwoThreads source;
  std::vector<int> committed;
  {
    Work work(
        3, 4, [](size_t, int& job, std::string& result) { result = std::to_string(job); },
        [&](int& job, std::string&) { committed.push_back(job); }, Spin{0}, &source);
    EXPECT_EQ(work.Workers(), 1u);
    EXPECT_FALSE(work.StartFailure().empty());
    for (int job = 0; job < 20; ++job) work.Submit(job);
    work.Finish();
  }
  EXPECT_EQ(committed.size(), 20u);
}

}  // namespace
}  // namespace tarnwick
