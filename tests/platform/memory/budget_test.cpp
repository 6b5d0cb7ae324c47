/*
 * Tests the byte budget and the charges that draw on it. A Budget counts bytes held against a
 * limit with take and give_back. It is over once the count reaches the limit, and it runs queued
 * when_free callbacks when a give_back drops the count below the limit. A Charge adds to one
 * budget and hands its total back on end, on move-assignment or on destruction. The last test has
 * several threads charging one budget at once.
 */
#include "platform/memory/budget.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using plv::memory::Budget;
using plv::memory::Charge;

// The limit counts as over: at 99 of 100 bytes the budget is free, and at exactly 100 it is over.
TEST(Budget, IsOverFromTheLimitOnAndFreeBelowIt) {
  Budget budget(100);
  budget.take(99);
  EXPECT_FALSE(budget.over());
  budget.take(1);
  EXPECT_TRUE(budget.over());
  budget.give_back(1);
  EXPECT_FALSE(budget.over());
  EXPECT_EQ(budget.held(), 99U);
}

// Waiters queued while over all run on the first give_back that brings the count below the limit
// (15, then 12, then 9 held). They are dropped once run, so a later give_back calls nobody again.
TEST(Budget, WaitersAreCalledOnceWhenBytesGoBelowTheLimit) {
  Budget budget(10);
  int called_at_once = 0;
  budget.when_free([&] { ++called_at_once; });
  EXPECT_EQ(called_at_once, 1);

  budget.take(15);
  int called = 0;
  budget.when_free([&] { ++called; });
  budget.when_free([&] { ++called; });
  budget.give_back(3);  // 12 held: still over
  EXPECT_EQ(called, 0);
  budget.give_back(3);  // 9 held
  EXPECT_EQ(called, 2);
  budget.give_back(9);
  EXPECT_EQ(called, 2);
}

// Trace: 10 held, give back 5, so 5 held and the first call runs. That call takes 5 (10 held, over
// again) and waits again. The new wait is not run in the same pass; the next give_back brings 5
// held and the second call.
TEST(Budget, AWaiterMayWaitAgainFromItsCallback) {
  Budget budget(10);
  budget.take(10);
  int calls = 0;
  std::function<void()> again = [&] {
    ++calls;
    if (calls == 1) {
      budget.take(5);  // over again: the next wait is kept for the next give_back
      budget.when_free(again);
    }
  };
  budget.when_free(again);
  budget.give_back(5);
  EXPECT_EQ(calls, 1);
  budget.give_back(5);
  EXPECT_EQ(calls, 2);
}

TEST(Charge, GivesItsBytesBackWhenItEndsMovesOrIsDestroyed) {
  Budget budget(1000);
  {
    Charge charge(budget);
    charge.add(300);
    charge.add(200);
    EXPECT_EQ(budget.held(), 500U);
    Charge moved = std::move(charge);
    EXPECT_EQ(charge.bytes(), 0U);  // a moved-from charge holds nothing
    EXPECT_EQ(moved.bytes(), 500U);
    Charge other(budget);
    other.add(100);
    other = std::move(moved);  // the 100 go back, the 500 move over
    EXPECT_EQ(budget.held(), 500U);
    other.end();
    EXPECT_EQ(budget.held(), 0U);
    other.add(7);
  }
  EXPECT_EQ(budget.held(), 0U);
  // A default-constructed Charge has no budget, and its add leaves its own count at zero.
  Charge unbound;
  unbound.add(10);  // charges nothing
  EXPECT_EQ(unbound.bytes(), 0U);
}

TEST(Budget, CountsStayExactUnderManyThreads) {
  // The limit is far above what 8 threads of 7 bytes each can hold, so only the counting is
  // tested, not the waiting. A final count of zero shows no take or give_back was lost.
  Budget budget(std::size_t{1} << 40);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10'000; ++i) {
        Charge charge(budget);
        charge.add(3);
        charge.add(4);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(budget.held(), 0U);
}

}  // namespace
