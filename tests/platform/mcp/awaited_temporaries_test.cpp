// The request and service coroutines await calls straight on their arguments:
// `co_await exchange(request_to(...))`, `co_await (serve() || wait_for_shutdown())`. That is
// sound only if the compiler keeps each temporary of the awaited expression alive across the
// suspension and destroys it exactly once afterwards. These cases pin that down for the
// compiler in use; under the sanitizer build a temporary destroyed in the wrong frame shows as
// a double free or a use after free, and the counters catch it in a plain build.
//
// One form does fail with g++ 12 and is kept out of the code: an awaited call inside the
// initializer of an aggregate whose members have destructors (`Pair{co_await f(), Counted{}}`)
// destroys those members twice. Await into a local first and build the aggregate from it.

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <variant>

namespace {

using namespace asio::experimental::awaitable_operators;

struct Lifetimes {
  int made = 0;
  int gone = 0;
};

// Long enough that its text lives on the heap, so a second destruction is a double free.
class Counted {
 public:
  explicit Counted(Lifetimes& lifetimes) : lifetimes_(&lifetimes) { ++lifetimes_->made; }
  Counted(const Counted& other) : lifetimes_(other.lifetimes_), text_(other.text_) {
    ++lifetimes_->made;
  }
  Counted(Counted&& other) noexcept : lifetimes_(other.lifetimes_), text_(std::move(other.text_)) {
    ++lifetimes_->made;
  }
  Counted& operator=(const Counted&) = delete;
  Counted& operator=(Counted&&) = delete;
  ~Counted() { ++lifetimes_->gone; }

  std::size_t size() const { return text_.size(); }

 private:
  Lifetimes* lifetimes_;
  std::string text_ = std::string(64, 'x');
};

asio::awaitable<void> yield_once() {
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// A coroutine taking its arguments by value, suspending before it reads them.
asio::awaitable<std::size_t> measure(Counted counted, std::string text) {
  co_await yield_once();
  co_return counted.size() + text.size();
}

// A plain function that moves its by-value argument into an asynchronous operation.
auto measure_later(Counted counted) {
  return asio::async_initiate<const asio::use_awaitable_t<>, void(std::size_t)>(
      [](auto handler, Counted moved) {
        auto executor = asio::get_associated_executor(handler);
        asio::post(executor, [handler = std::move(handler), size = moved.size()]() mutable {
          std::move(handler)(size);
        });
      },
      asio::use_awaitable, std::move(counted));
}

// Hands the result of an awaited call straight on.
asio::awaitable<std::size_t> relay(Lifetimes& lifetimes) {
  co_return co_await measure(Counted(lifetimes), "relayed");
}

asio::awaitable<std::size_t> awaited_forms(Lifetimes& lifetimes) {
  std::size_t total = 0;
  total += co_await measure(Counted(lifetimes), std::string(50, 'y'));
  total += co_await measure_later(Counted(lifetimes));
  total += co_await relay(lifetimes);
  if (co_await measure(Counted(lifetimes), "short") == 69) total += 1;
  total += co_await measure(Counted(lifetimes), "a") + co_await measure(Counted(lifetimes), "b");

  asio::steady_timer never(co_await asio::this_coro::executor, std::chrono::hours(1));
  auto first = co_await (measure(Counted(lifetimes), "c") || never.async_wait(asio::use_awaitable));
  if (first.index() == 0) total += std::get<0>(first);
  auto both = co_await (measure(Counted(lifetimes), "d") && measure(Counted(lifetimes), "e"));
  total += std::get<0>(both) + std::get<1>(both);
  co_return total;
}

TEST(AwaitedTemporaries, AreKeptAcrossTheSuspensionAndDestroyedOnce) {
  Lifetimes lifetimes;
  std::size_t total = 0;
  asio::io_context loop;
  asio::co_spawn(loop, awaited_forms(lifetimes), [&](std::exception_ptr error, std::size_t result) {
    EXPECT_FALSE(error);
    total = result;
  });
  loop.run();

  // 114 + 64 + 71 + 1 + 65 * 2 + 65 + 65 * 2: every argument arrived whole.
  EXPECT_EQ(total, 575U);
  EXPECT_GT(lifetimes.made, 0);
  EXPECT_EQ(lifetimes.gone, lifetimes.made);
}

}  // namespace
