// One client serving four event loops on their own threads, as the server's loops do, against a
// tracker that never answers, beside POSTs to one that answers slowly: every exchange ends, once,
// by its deadline at the latest, round after round.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

using namespace std::chrono_literals;

constexpr int LOOPS = 4;
constexpr int GETS_PER_LOOP = 250;
constexpr int POSTS_PER_LOOP = 50;
constexpr int ROUNDS = 3;
constexpr auto DEADLINE = 500ms;

// What one exchange ended with; each is written once by its own completion.
struct Ending {
  std::atomic<int> times{0};
  std::optional<Outcome> outcome;
};

TEST(FloodDeadlines, EveryExchangeOfFloodsAgainstAHungTrackerEndsOnceByItsDeadline) {
  fixtures::FakeTracker hung;
  hung.answer_always(fixtures::reply(200, "late").after(1h));
  fixtures::FakeTracker slow;
  slow.answer_always(fixtures::reply(200, "slow").after(50ms));
  auto client = Client::create(Options{.timeout = DEADLINE});
  ASSERT_TRUE(client.has_value());
  const std::string hung_url = hung.url("/api/hung");
  const std::string slow_url = slow.url("/api/slow");
  const std::string no_response = "error sending request for url (" + hung_url + ")";
  const std::string post_unsent = "no connection came free within 500 ms: the change was not sent";

  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    constexpr int EACH = GETS_PER_LOOP + POSTS_PER_LOOP;
    std::vector<Ending> endings(LOOPS * EACH);
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int loop = 0; loop < LOOPS; ++loop) {
      auto& io = *loops.emplace_back(std::make_unique<asio::io_context>());
      for (int i = 0; i < EACH; ++i) {
        Ending& ending = endings[loop * EACH + i];
        Request sent = i < GETS_PER_LOOP ? request(Method::Get, hung_url)
                                         : request(Method::Post, slow_url, "t", "{}");
        asio::co_spawn(io, (*client)->exchange(std::move(sent)),
                       [&ending](std::exception_ptr, Outcome outcome) {
                         ending.outcome.emplace(std::move(outcome));
                         ++ending.times;
                       });
      }
    }
    // Each loop runs until its exchanges have ended; the bound is far beyond every deadline.
    std::vector<std::thread> threads;
    for (auto& io : loops) threads.emplace_back([&io] { io->run_for(60s); });
    for (auto& thread : threads) thread.join();

    for (int loop = 0; loop < LOOPS; ++loop) {
      for (int i = 0; i < EACH; ++i) {
        const Ending& ending = endings[loop * EACH + i];
        ASSERT_EQ(ending.times, 1) << "loop " << loop << ", exchange " << i;
        const Outcome& outcome = *ending.outcome;
        if (i < GETS_PER_LOOP) {
          ASSERT_FALSE(outcome.has_value());
          EXPECT_EQ(outcome.error().description, no_response);
        } else if (outcome) {
          EXPECT_EQ(outcome->body, "slow");
        } else {
          // Queued behind the hung exchanges for as long as a change waits for a connection.
          EXPECT_EQ(outcome.error().description, post_unsent);
        }
      }
    }
  }
}

}  // namespace
}  // namespace plv::http
