/*
 * Draws, commits and the stop meet under one mutex, and a waiting draw tests its condition again
 * at each notification.
 */
#include "scan/load_budget.h"

#include <algorithm>

namespace tarnwick {

int64_t ScanBudget::Draw(uint64_t job, int64_t units) {
  if (units <= 0) return 0;
  std::unique_lock<std::mutex> lock(mutex_);
  // With a capacity of 100 and 90 used, job 5 waits to draw 20 while job 4 is the oldest; once job
  // 4 is committed, job 5 passes whatever is used.
  changed_.wait(lock, [&] { return stopped_ || job == oldest_ || used_ + units <= capacity_; });
  used_ += units;
  mostUsed_ = std::max(mostUsed_, used_);
  return units;
}

void ScanBudget::Committed(uint64_t job, int64_t units) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    used_ -= units;
    oldest_ = job + 1;
  }
  changed_.notify_all();
}

void ScanBudget::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

int64_t ScanBudget::Used() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return used_;
}

int64_t ScanBudget::MostUsed() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return mostUsed_;
}

}  // namespace tarnwick
