#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

constexpr int WORKERS = 4;
constexpr int COROUTINES = 64;
constexpr int EXCHANGES_EACH = 5;

std::string target_of(int id, int i) {
  return "/api/c" + std::to_string(id) + "/" + std::to_string(i);
}

// Every coroutine's targets answer with their own body, after small delays that make the
// exchanges overlap.
void script_targets(fixtures::FakeTracker& tracker, int coroutines) {
  for (int id = 0; id < coroutines; ++id) {
    for (int i = 0; i < EXCHANGES_EACH; ++i) {
      const std::string target = target_of(id, i);
      tracker.script("GET", target,
                     {fixtures::reply(200, "body of " + target)
                          .after(std::chrono::milliseconds((id * 7 + i) % 20))});
    }
  }
}

// Each coroutine asks for its own targets and must get exactly its own bodies back.
asio::awaitable<int> exchange_in_turn(Client& client, std::string base, int id) {
  int correct = 0;
  for (int i = 0; i < EXCHANGES_EACH; ++i) {
    const std::string target = target_of(id, i);
    auto outcome = co_await client.exchange(request(Method::Get, base + target));
    if (outcome && outcome->status == 200 && outcome->body == "body of " + target) ++correct;
  }
  co_return correct;
}

// Spawns `coroutines` exchanging coroutines on the context, ids from `first_id`; each adds its
// count of correct answers to `correct` when it ends.
void spawn_exchanges(asio::io_context& io, Client& client, const std::string& base, int first_id,
                     int coroutines, std::atomic<int>& correct) {
  for (int id = first_id; id < first_id + coroutines; ++id) {
    asio::co_spawn(io, exchange_in_turn(client, base, id),
                   [&correct](std::exception_ptr error, int count) {
                     if (!error) correct += count;
                   });
  }
}

TEST(ExchangeConcurrency, ManyExchangesInFlightOnSeveralThreadsEachGetTheirOwnAnswer) {
  fixtures::FakeTracker tracker;
  script_targets(tracker, COROUTINES);
  auto client = Client::create(Options{.timeout = std::chrono::seconds(10)});
  ASSERT_TRUE(client.has_value());

  asio::thread_pool pool(WORKERS);
  std::vector<std::future<int>> results;
  for (int id = 0; id < COROUTINES; ++id) {
    results.push_back(
        asio::co_spawn(pool, exchange_in_turn(**client, tracker.base_url(), id), asio::use_future));
  }
  for (int id = 0; id < COROUTINES; ++id) {
    SCOPED_TRACE(id);
    ASSERT_EQ(results[id].wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(results[id].get(), EXCHANGES_EACH);
  }
  pool.join();
  EXPECT_EQ(tracker.requests().size(), static_cast<std::size_t>(COROUTINES * EXCHANGES_EACH));
}

// Past the cap, exchanges wait for a connection instead of opening more; the connections stay
// open between bursts and carry the next one.
TEST(ExchangeConcurrency, ExchangesPastTheConnectionCapWaitForOneAndReuseIt) {
  constexpr std::size_t CAP = 4;
  fixtures::FakeTracker tracker;
  script_targets(tracker, COROUTINES);
  auto client =
      Client::create(Options{.timeout = std::chrono::seconds(10), .max_connections = CAP});
  ASSERT_TRUE(client.has_value());
  asio::io_context io;
  for (const int first_id : {0, COROUTINES / 2}) {
    SCOPED_TRACE(first_id);
    std::atomic<int> correct{0};
    spawn_exchanges(io, **client, tracker.base_url(), first_id, COROUTINES / 2, correct);
    io.restart();
    io.run_for(std::chrono::seconds(60));
    EXPECT_EQ(correct, COROUTINES / 2 * EXCHANGES_EACH);
    EXPECT_LE(tracker.connections_accepted(), CAP);
  }
  EXPECT_EQ(tracker.requests().size(), static_cast<std::size_t>(COROUTINES * EXCHANGES_EACH));
}

// Against a tracker that never answers, exchanges queued behind the cap still end by their
// deadline, each with the failure of a request that got no response.
TEST(ExchangeConcurrency, QueuedExchangesEndByTheirDeadlineWhenTheTrackerHangs) {
  constexpr int EXCHANGES = 12;
  fixtures::FakeTracker tracker;
  tracker.script("GET", "/api/hung", {fixtures::reply(200).after(std::chrono::seconds(30))});
  auto client =
      Client::create(Options{.timeout = std::chrono::milliseconds(300), .max_connections = 2});
  ASSERT_TRUE(client.has_value());
  asio::io_context io;
  std::vector<std::optional<Outcome>> outcomes(EXCHANGES);
  for (auto& slot : outcomes) {
    asio::co_spawn(
        io, (*client)->exchange(request(Method::Get, tracker.url("/api/hung"))),
        [&slot](std::exception_ptr, Outcome outcome) { slot.emplace(std::move(outcome)); });
  }
  // Well below the tracker's 30 seconds: only the deadlines can end these exchanges in time.
  io.run_for(std::chrono::seconds(20));
  for (const auto& outcome : outcomes) {
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error().description,
              "error sending request for url (" + tracker.url("/api/hung") + ")");
  }
}

// Every slot of the cap held by an idle connection: an exchange that needs a connection of its
// own (here, to another origin) takes the slot of one of them rather than failing.
TEST(ExchangeConcurrency, AnExchangeNeedingANewConnectionTakesTheSlotOfAnIdleOne) {
  constexpr std::size_t CAP = 2;
  fixtures::FakeTracker first;
  fixtures::FakeTracker second;
  first.answer_always(fixtures::reply(200, "first").after(std::chrono::milliseconds(50)));
  second.answer_always(fixtures::reply(200, "second"));
  auto client =
      Client::create(Options{.timeout = std::chrono::seconds(10), .max_connections = CAP});
  ASSERT_TRUE(client.has_value());
  asio::io_context io;
  std::vector<std::optional<Outcome>> outcomes(CAP);
  for (auto& slot : outcomes) {
    asio::co_spawn(
        io, (*client)->exchange(request(Method::Get, first.url("/api/a"))),
        [&slot](std::exception_ptr, Outcome outcome) { slot.emplace(std::move(outcome)); });
  }
  io.run_for(std::chrono::seconds(30));
  for (const auto& outcome : outcomes) {
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->has_value()) << outcome->error().description;
  }
  ASSERT_EQ(first.connections_accepted(), CAP);
  auto other = fixtures::run(io, (*client)->exchange(request(Method::Get, second.url("/api/b"))));
  ASSERT_TRUE(other.has_value());
  ASSERT_TRUE(other->has_value()) << other->error().description;
  EXPECT_EQ((*other)->body, "second");
}

// One client serving two event loops, each run by a thread of its own: every exchange gets its
// own answer, and each loop keeps its connections within the cap.
TEST(ExchangeConcurrency, OneClientServesTwoEventLoopsOnTwoThreads) {
  constexpr std::size_t CAP = 4;
  fixtures::FakeTracker tracker;
  script_targets(tracker, COROUTINES);
  auto client =
      Client::create(Options{.timeout = std::chrono::seconds(10), .max_connections = CAP});
  ASSERT_TRUE(client.has_value());
  std::atomic<int> correct{0};
  asio::io_context first;
  asio::io_context second;
  spawn_exchanges(first, **client, tracker.base_url(), 0, COROUTINES / 2, correct);
  spawn_exchanges(second, **client, tracker.base_url(), COROUTINES / 2, COROUTINES / 2, correct);
  std::thread other([&second] { second.run_for(std::chrono::seconds(60)); });
  first.run_for(std::chrono::seconds(60));
  other.join();
  EXPECT_EQ(correct, COROUTINES * EXCHANGES_EACH);
  EXPECT_LE(tracker.connections_accepted(), 2 * CAP);
  EXPECT_EQ(tracker.requests().size(), static_cast<std::size_t>(COROUTINES * EXCHANGES_EACH));
}

// An event loop destroyed while its exchanges wait on the tracker takes them with it; the client
// goes on serving another loop.
TEST(ExchangeConcurrency, EventLoopGoingAwayLeavesTheClientServingOthers) {
  fixtures::FakeTracker tracker;
  tracker.script("GET", "/api/slow", {fixtures::reply(200).after(std::chrono::seconds(30))});
  tracker.script("GET", "/api/fast", {fixtures::reply(200, "fast")});
  auto client = Client::create(Options{.timeout = std::chrono::seconds(60)});
  ASSERT_TRUE(client.has_value());
  {
    auto doomed = std::make_unique<asio::io_context>();
    for (int i = 0; i < 3; ++i) {
      asio::co_spawn(*doomed, (*client)->exchange(request(Method::Get, tracker.url("/api/slow"))),
                     [](std::exception_ptr, Outcome) { ADD_FAILURE() << "the loop is gone"; });
    }
    std::thread runner([&doomed] { doomed->run_for(std::chrono::seconds(30)); });
    const bool arrived = tracker.wait_for_requests(3);
    doomed->stop();
    runner.join();
    ASSERT_TRUE(arrived);
  }
  asio::io_context io;
  auto outcome =
      fixtures::run(io, (*client)->exchange(request(Method::Get, tracker.url("/api/fast"))));
  ASSERT_TRUE(outcome.has_value());
  ASSERT_TRUE(outcome->has_value()) << outcome->error().description;
  EXPECT_EQ((*outcome)->body, "fast");
}

}  // namespace
}  // namespace plv::http
