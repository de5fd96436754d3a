#pragma once
// One memory budget for the loads of a scan's workers. Each load has its own allowance (bgl/
// allowance.h), which alone decides whether the load fails, so the results never depend on who
// shares the budget; the budget only decides when a load may go on. A load draws what it spends
// from its job's account; the units stay drawn while the job's block waits to be committed (the
// block's lines grow with what the load made) and are given back at its commit.
//
// The job next to be committed, the oldest, never waits: it draws beyond the budget if it must,
// as a scan on one thread would. Any other job waits while the budget has not the units it asks
// for. The oldest always goes on and its commit gives back what it held, so the scan never stops;
// and N workers need at most the memory of one thread's load plus the budget.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "bgl/allowance.h"

namespace tarnwick {

class ScanBudget {
 public:
  // What each worker adds to a scan's budget: some files' worth of records, so that small files
  // never wait.
  static constexpr int64_t kPerWorker = int64_t{16} << 20;
  // units: what the loads of jobs other than the oldest may hold at once.
  explicit ScanBudget(int64_t units) : capacity_(units) {}
  ScanBudget(const ScanBudget&) = delete;
  ScanBudget& operator=(const ScanBudget&) = delete;

  // What one job's load draws (on its worker's thread); give its Held units back at the commit.
  class Account : public LoadBudget {
   public:
    Account(ScanBudget& budget, uint64_t job) : budget_(budget), job_(job) {}
    // Waits, unless the job is the oldest, until the budget has units for it; then holds them.
    void Draw(int64_t units) override { held_ += budget_.Draw(job_, units); }
    int64_t Held() const { return held_; }

   private:
    ScanBudget& budget_;
    const uint64_t job_;
    int64_t held_ = 0;
  };

  // The committer has committed job, which held units: they go back, and the next job is the
  // oldest.
  void Committed(uint64_t job, int64_t units);
  // Ends every wait at once (the work stops); draws no longer wait.
  void Stop();

  int64_t Used() const;
  int64_t MostUsed() const;

 private:
  int64_t Draw(uint64_t job, int64_t units);

  const int64_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int64_t used_ = 0;
  int64_t mostUsed_ = 0;
  uint64_t oldest_ = 0;  // the job next to be committed
  bool stopped_ = false;
};

}  // namespace tarnwick
