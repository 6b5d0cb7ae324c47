// The gate between a memory budget, given back on any thread, and the event loop that waits for
// room in it.
#include "platform/mcp/budget_gate.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <memory>
#include <thread>

namespace plv::mcp {
namespace {

// Runs what is ready on the loop, which a poll with nothing to do has stopped.
void run_ready(asio::io_context& io) {
  io.restart();
  io.poll();
}

TEST(BudgetGate, WakesTheLoopOnceWhenRoomComesBack) {
  asio::io_context io(1);
  memory::Budget budget(100);
  int wakes = 0;
  BudgetGate gate(budget, io.get_executor(), [&] { ++wakes; });
  EXPECT_TRUE(gate.has_room());
  memory::Charge held(budget);
  held.add(100);
  // Asked twice while full: one wake is arranged, not two.
  EXPECT_FALSE(gate.has_room());
  EXPECT_FALSE(gate.has_room());
  run_ready(io);
  EXPECT_EQ(wakes, 0);
  // Given back on another thread: the wake runs on the loop, not there.
  std::thread([&] { held.end(); }).join();
  EXPECT_EQ(wakes, 0);
  run_ready(io);
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(gate.has_room());
  // Full again: a new wake is arranged.
  held.add(100);
  EXPECT_FALSE(gate.has_room());
  held.end();
  run_ready(io);
  EXPECT_EQ(wakes, 2);
}

TEST(BudgetGate, NothingIsWokenOnceTheGateIsGone) {
  memory::Budget budget(100);
  memory::Charge held(budget);
  held.add(100);
  int wakes = 0;
  {
    asio::io_context io(1);
    {
      BudgetGate gate(budget, io.get_executor(), [&] { ++wakes; });
      EXPECT_FALSE(gate.has_room());
    }
    // Freed after the gate went but while its loop lives: nothing is posted.
    held.end();
    run_ready(io);
    held.add(100);
    {
      BudgetGate gate(budget, io.get_executor(), [&] { ++wakes; });
      EXPECT_FALSE(gate.has_room());
      // Posted while the gate lived, run after it went.
      held.end();
    }
    run_ready(io);
  }
  // And once the loop itself is gone too.
  held.add(100);
  {
    auto io = std::make_unique<asio::io_context>(1);
    BudgetGate gate(budget, io->get_executor(), [&] { ++wakes; });
    EXPECT_FALSE(gate.has_room());
  }
  held.end();
  EXPECT_EQ(wakes, 0);
}

}  // namespace
}  // namespace plv::mcp
