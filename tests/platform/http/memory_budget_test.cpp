// Response bodies are charged to the client's memory budget. While the budget is over, a body
// does not grow (its transfer pauses) and no exchange starts; that wait does not count against
// the exchange's deadline.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <chrono>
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
constexpr auto DEADLINE = 300ms;

class MemoryBudgetTest : public ::testing::Test {
 protected:
  MemoryBudgetTest() { hung_.answer_always(fixtures::reply(200, "late").after(1h)); }

  // Starts an exchange on the loop; its outcome lands in the returned slot.
  std::shared_ptr<std::optional<Outcome>> start(Client& client, Request sent) {
    auto slot = std::make_shared<std::optional<Outcome>>();
    asio::co_spawn(
        io_, client.exchange(std::move(sent)),
        [slot](std::exception_ptr, Outcome outcome) { slot->emplace(std::move(outcome)); });
    return slot;
  }

  // Runs the loop until `slot` is filled, for a bounded number of turns.
  void run_until(const std::shared_ptr<std::optional<Outcome>>& slot) {
    for (int turn = 0; turn < 600 && !slot->has_value(); ++turn) io_.run_one_for(100ms);
  }

  // Waits until an exchange of the same deadline, on a client of its own, has failed on it
  // against a tracker that never answers: by then any exchange started no later than it has
  // outlived its own deadline.
  void outlive_a_deadline() {
    auto clock = start(*unbudgeted_, request(Method::Get, hung_.url("/api/hung")));
    run_until(clock);
    ASSERT_TRUE(clock->has_value());
    ASSERT_FALSE(clock->value().has_value());
  }

  asio::io_context io_;
  fixtures::FakeTracker tracker_;
  fixtures::FakeTracker hung_;
  memory::Budget budget_{LIMIT};
  std::shared_ptr<Client> client_ =
      std::move(*Client::create(Options{.timeout = DEADLINE, .budget = &budget_}));
  memory::Budget other_budget_{LIMIT};
  // Twice the deadline, so that the clock below surely ends after the budgeted exchanges would.
  std::shared_ptr<Client> unbudgeted_ =
      std::move(*Client::create(Options{.timeout = 2 * DEADLINE, .budget = &other_budget_}));
};

// A body stays charged while its Response holds it. Alone it may pass the whole budget: nothing
// else could free the budget for it.
TEST_F(MemoryBudgetTest, TheBodyStaysChargedUntilItsResponseDropsIt) {
  const std::string body(3 * LIMIT, 'b');
  tracker_.script("GET", "/api/big", {fixtures::reply(200, body)});
  auto outcome = start(*client_, request(Method::Get, tracker_.url("/api/big")));
  run_until(outcome);
  ASSERT_TRUE(outcome->has_value());
  ASSERT_TRUE(outcome->value().has_value()) << outcome->value().error().description;
  Response& response = outcome->value().value();
  EXPECT_EQ(response.body, body);
  EXPECT_EQ(response.charge.bytes(), body.size());
  EXPECT_EQ(budget_.held(), body.size());
  outcome->reset();
  EXPECT_EQ(budget_.held(), 0U);
}

// Paused with most of its deadline left, then kept paused past it: once memory is free the body
// is read to its end.
TEST_F(MemoryBudgetTest, ABodyPausedForMemoryIsReadOnceMemoryIsFreeWhateverItsDeadline) {
  const std::string body(LIMIT / 2, 'p');
  tracker_.script("GET", "/api/page", {fixtures::reply(200, body)});
  memory::Charge others(budget_);
  others.add(LIMIT - 1024);
  auto outcome = start(*client_, request(Method::Get, tracker_.url("/api/page")));
  outlive_a_deadline();
  EXPECT_FALSE(outcome->has_value());
  others.end();
  run_until(outcome);
  ASSERT_TRUE(outcome->has_value());
  ASSERT_TRUE(outcome->value().has_value()) << outcome->value().error().description;
  EXPECT_EQ(outcome->value()->body, body);
}

// No exchange starts while the budget is over, however long it waits.
TEST_F(MemoryBudgetTest, AnExchangeWaitsForMemoryBeforeItStartsWhateverItsDeadline) {
  tracker_.script("GET", "/api/small", {fixtures::reply(200, "[]")});
  memory::Charge others(budget_);
  others.add(LIMIT);
  auto outcome = start(*client_, request(Method::Get, tracker_.url("/api/small")));
  outlive_a_deadline();
  EXPECT_FALSE(outcome->has_value());
  EXPECT_TRUE(tracker_.requests().empty());
  others.end();
  run_until(outcome);
  ASSERT_TRUE(outcome->has_value());
  ASSERT_TRUE(outcome->value().has_value()) << outcome->value().error().description;
  EXPECT_EQ(outcome->value()->body, "[]");
}

// Bodies that never end hold the whole budget between them: one at a time reads on to the body
// limit, and every exchange ends, with nothing left charged.
TEST_F(MemoryBudgetTest, EndlessBodiesThatFillTheBudgetEachEndAtTheBodyLimit) {
  constexpr int EXCHANGES = 6;
  tracker_.script("GET", "/api/endless", {fixtures::reply(200).endless()});
  auto patient = std::move(*Client::create(Options{.timeout = 120s, .budget = &budget_}));
  std::vector<std::shared_ptr<std::optional<Outcome>>> outcomes;
  for (int i = 0; i < EXCHANGES; ++i) {
    outcomes.push_back(start(*patient, request(Method::Get, tracker_.url("/api/endless"))));
  }
  for (const auto& outcome : outcomes) run_until(outcome);
  for (const auto& outcome : outcomes) {
    ASSERT_TRUE(outcome->has_value());
    ASSERT_FALSE(outcome->value().has_value());
    EXPECT_EQ(outcome->value().error().description,
              "error decoding response body: body exceeds the limit of 64 MiB");
  }
  EXPECT_EQ(budget_.held(), 0U);
}

}  // namespace
}  // namespace plv::http
