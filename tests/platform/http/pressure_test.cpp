// Under pressure (the connection cap full, the memory budget over) an exchange fails only for its
// own reasons: a paused transfer keeps its connection, time waiting for memory never counts
// against a deadline whichever wake-up comes first, and a change is never sent without its whole
// time to be answered.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/client.h"
#include "platform/memory/budget.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t LIMIT = std::size_t{1} << 20;

using Slot = std::shared_ptr<std::optional<Outcome>>;

class PressureTest : public ::testing::Test {
 protected:
  std::shared_ptr<Client> make_client(std::chrono::milliseconds timeout, std::size_t cap) {
    return std::move(
        *Client::create(Options{.timeout = timeout, .max_connections = cap, .budget = &budget_}));
  }

  // Starts an exchange on the loop; its outcome lands in the returned slot.
  Slot start(Client& client, Request sent) {
    auto slot = std::make_shared<std::optional<Outcome>>();
    asio::co_spawn(
        io_, client.exchange(std::move(sent)),
        [slot](std::exception_ptr, Outcome outcome) { slot->emplace(std::move(outcome)); });
    return slot;
  }

  // Runs the loop until every slot is filled, for a bounded number of turns.
  void run_until(const std::vector<Slot>& slots) {
    const auto all_filled = [&] {
      for (const auto& slot : slots) {
        if (!slot->has_value()) return false;
      }
      return true;
    };
    for (int turn = 0; turn < 3000 && !all_filled(); ++turn) io_.run_one_for(20ms);
  }

  // Runs the loop until `tracker` has received `count` requests, for a bounded number of turns.
  void run_until_received(const fixtures::FakeTracker& tracker, std::size_t count) {
    for (int turn = 0; turn < 3000 && tracker.requests().size() < count; ++turn) {
      io_.run_one_for(20ms);
    }
    ASSERT_GE(tracker.requests().size(), count);
  }

  static void expect_body(const Slot& slot, const std::string& body) {
    ASSERT_TRUE(slot->has_value());
    ASSERT_TRUE(slot->value().has_value()) << slot->value().error().description;
    EXPECT_EQ(slot->value()->body, body);
  }

  asio::io_context io_;
  fixtures::FakeTracker tracker_;
  memory::Budget budget_{LIMIT};
};

// Both slots of the cap are held: one by a transfer paused for memory, one by a connection that
// just answered a redirect to another origin. Following it needs a connection, which takes the
// slot of the idle one, never the paused transfer's; once memory is free that body is read whole.
TEST_F(PressureTest, APausedTransferKeepsItsConnectionWhenAnotherNeedsASlot) {
  fixtures::FakeTracker other;
  // No body: it could not be read while the budget is over.
  other.answer_always(fixtures::reply(204));
  const std::string body(LIMIT / 2, 'p');
  tracker_.script("GET", "/api/big", {fixtures::reply(200, body)});
  tracker_.script("GET", "/api/moved",
                  {fixtures::reply(302).with_header("Location", other.url("/api/b")).after(300ms)});
  auto client = make_client(10s, 2);
  memory::Charge others(budget_);
  others.add(LIMIT - 1024);
  const Slot moved = start(*client, request(Method::Get, tracker_.url("/api/moved")));
  run_until_received(tracker_, 1);
  const Slot big = start(*client, request(Method::Get, tracker_.url("/api/big")));
  run_until({moved});
  ASSERT_TRUE(moved->has_value());
  ASSERT_TRUE(moved->value().has_value()) << moved->value().error().description;
  EXPECT_EQ(moved->value()->status, 204);
  EXPECT_FALSE(big->has_value());  // paused: the budget is still over
  others.end();
  run_until({big});
  expect_body(big, body);
  EXPECT_EQ(tracker_.connections_accepted(), 2U);
}

// An exchange held back for memory starts with its whole time once memory is free, even when it
// is started by another exchange in the same turn that frees the memory, before the engine has
// heard that memory is free.
TEST_F(PressureTest, TimeWaitingForMemoryIsNotCountedWhicheverWakeUpComesFirst) {
  constexpr auto DEADLINE = 3s;
  tracker_.script("GET", "/api/first", {fixtures::reply(200).after(1500ms)});
  tracker_.script("GET", "/api/held", {fixtures::reply(200, "held").after(2s)});
  tracker_.script("GET", "/api/next", {fixtures::reply(200, "next")});
  auto client = make_client(DEADLINE, 32);
  auto others = std::make_shared<memory::Charge>(budget_);
  const Slot next = std::make_shared<std::optional<Outcome>>();
  // When the first answer arrives, the memory is given back and the next exchange starts, both on
  // the engine's own turn: the engine hears of the free memory only after that.
  auto first_then_next = [&]() -> asio::awaitable<void> {
    auto first = co_await client->exchange(request(Method::Get, tracker_.url("/api/first")));
    EXPECT_TRUE(first.has_value());
    others->end();
    next->emplace(co_await client->exchange(request(Method::Get, tracker_.url("/api/next"))));
  };
  asio::co_spawn(io_, first_then_next(), asio::detached);
  run_until_received(tracker_, 1);
  others->add(LIMIT);
  // Held back from the start for 1.5 s: 2 s of its own 3 s are enough for its answer.
  const Slot held = start(*client, request(Method::Get, tracker_.url("/api/held")));
  run_until({held, next});
  expect_body(next, "next");
  expect_body(held, "held");
}

// Changes queued behind the cap for most of their deadline: each, once it has a connection, has
// its whole time for its answer, and every one arrives once.
TEST_F(PressureTest, AChangeQueuedForAConnectionHasItsWholeTimeOnceSent) {
  constexpr int CHANGES = 4;
  tracker_.script("POST", "/api/change", {fixtures::reply(200, "{}").after(1400ms)});
  auto client = make_client(2s, 2);
  std::vector<Slot> slots;
  for (int i = 0; i < CHANGES; ++i) {
    slots.push_back(start(*client, request(Method::Post, tracker_.url("/api/change"), "t", "{}")));
  }
  run_until(slots);
  for (const auto& slot : slots) expect_body(slot, "{}");
  EXPECT_EQ(tracker_.requests().size(), static_cast<std::size_t>(CHANGES));
}

// A change that gets no connection within its deadline's length is not sent, and says so; the
// change ahead of it, sent late, still has its whole time.
TEST_F(PressureTest, AChangeThatGetsNoConnectionInTimeFailsUnsent) {
  fixtures::FakeTracker hung;
  hung.answer_always(fixtures::reply(200, "late").after(1h));
  tracker_.script("GET", "/api/read", {fixtures::reply(200, "read").after(600ms)});
  tracker_.script("POST", "/api/waited", {fixtures::reply(200, "{}")});
  auto client = make_client(1s, 1);
  const Slot read = start(*client, request(Method::Get, tracker_.url("/api/read")));
  // Sent at 0.6 s, it holds the only connection until 1.6 s.
  const Slot ahead = start(*client, request(Method::Post, hung.url("/api/ahead"), "t", "{}"));
  const Slot waited = start(*client, request(Method::Post, tracker_.url("/api/waited"), "t", "{}"));
  run_until({read, ahead, waited});
  expect_body(read, "read");
  ASSERT_TRUE(waited->has_value());
  ASSERT_FALSE(waited->value().has_value());
  EXPECT_EQ(waited->value().error().description,
            "no connection came free within 1 s: the change was not sent");
  EXPECT_EQ(waited->value().error().stage, Failure::Stage::NoResponse);
  ASSERT_TRUE(ahead->has_value());
  ASSERT_FALSE(ahead->value().has_value());
  EXPECT_EQ(ahead->value().error().description,
            "error sending request for url (" + hung.url("/api/ahead") + ")");
  EXPECT_EQ(hung.requests().size(), 1U);
  ASSERT_EQ(tracker_.requests().size(), 1U);
  EXPECT_EQ(tracker_.requests()[0].target, "/api/read");
}

}  // namespace
}  // namespace plv::http
