#include "scan/load_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tarnwick {
namespace {

// The job next to be committed draws what it needs, beyond the budget; the units it held go back
// at its commit.
TEST(ScanBudgetTest, TheOldestJobNeverWaits) {
  ScanBudget budget(100);
  ScanBudget::Account oldest(budget, 0);
  oldest.Draw(60);
  oldest.Draw(500);
  EXPECT_EQ(oldest.Held(), 560);
  EXPECT_EQ(budget.Used(), 560);
  budget.Committed(0, oldest.Held());
  EXPECT_EQ(budget.Used(), 0);
  ScanBudget::Account next(budget, 1);
  next.Draw(1000);
  EXPECT_EQ(budget.Used(), 1000);
}

// A younger job draws while the budget has room and then waits until older jobs give their units
// back, or until it is the oldest itself.
TEST(ScanBudgetTest, AYoungerJobWaitsForRoom) {
  ScanBudget budget(100);
  ScanBudget::Account first(budget, 0);
  first.Draw(90);
  std::atomic<bool> drawn{false};
  std::thread younger([&] {
    ScanBudget::Account third(budget, 2);
    third.Draw(5);   // room left
    third.Draw(50);  // no room: waits
    drawn = true;
  });
  // Not a timing test: whenever the thread is looked at, it has not drawn, until room is made.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(drawn.load());
  budget.Committed(0, first.Held());  // job 1 is the oldest now; job 2 finds room
  younger.join();
  EXPECT_TRUE(drawn.load());
  EXPECT_EQ(budget.Used(), 55);
}

// A job that waits goes on once every job before it is committed, however full the budget.
TEST(ScanBudgetTest, AWaitingJobGoesOnWhenItBecomesTheOldest) {
  ScanBudget budget(10);
  ScanBudget::Account first(budget, 0);
  first.Draw(1000);
  std::thread second([&] {
    ScanBudget::Account account(budget, 1);
    account.Draw(1000);
  });
  budget.Committed(0, 0);  // gives nothing back: the budget stays over-full
  second.join();
  EXPECT_EQ(budget.Used(), 2000);
}

// Stopping the work ends every wait.
TEST(ScanBudgetTest, StopEndsTheWaits) {
  ScanBudget budget(10);
  ScanBudget::Account first(budget, 0);
  first.Draw(10);
  std::thread waiting([&] {
    ScanBudget::Account account(budget, 5);
    account.Draw(10);
  });
  budget.Stop();
  waiting.join();
  SUCCEED();
}

}  // namespace
}  // namespace tarnwick
