#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

constexpr int WORKERS = 4;
constexpr int COROUTINES = 64;
constexpr int EXCHANGES_EACH = 5;

// Each coroutine asks for its own targets and must get exactly its own bodies back.
asio::awaitable<int> exchange_in_turn(Client& client, std::string base, int id) {
  int correct = 0;
  for (int i = 0; i < EXCHANGES_EACH; ++i) {
    const std::string target = "/api/c" + std::to_string(id) + "/" + std::to_string(i);
    auto outcome = co_await client.exchange(request(Method::Get, base + target));
    if (outcome && outcome->status == 200 && outcome->body == "body of " + target) ++correct;
  }
  co_return correct;
}

TEST(ExchangeConcurrency, ManyExchangesInFlightOnSeveralThreadsEachGetTheirOwnAnswer) {
  fake::FakeTracker tracker;
  for (int id = 0; id < COROUTINES; ++id) {
    for (int i = 0; i < EXCHANGES_EACH; ++i) {
      const std::string target = "/api/c" + std::to_string(id) + "/" + std::to_string(i);
      // Small delays make the exchanges overlap.
      tracker.script("GET", target,
                     {fake::reply(200, "body of " + target)
                          .after(std::chrono::milliseconds((id * 7 + i) % 20))});
    }
  }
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

}  // namespace
}  // namespace plv::http
