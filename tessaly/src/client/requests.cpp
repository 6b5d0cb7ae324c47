/*
 * Sends the tracker's requests through the shared HTTP client and turns each exchange into a value
 * or a RequestError. A GET goes through get_with_retry, which makes up to ATTEMPTS tries, waits
 * the matching BACKOFF entry before each retry, and lets settle decide whether an error may be
 * tried again. POST and DELETE go out once and are judged by settle_change. post_json and delete_
 * build on that single exchange; post_json keeps only the body, and delete_ keeps only success or
 * the error.
 */
#include "tessaly/src/client/requests.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/http/client.h"
#include "platform/http/shown_url.h"
#include "platform/json/writer.h"
#include "platform/log/logger.h"
#include "tessaly/src/client/settle.h"

namespace tessaly::client {
namespace {

// BACKOFF holds two waits, so this is 3: the first try plus one retry after each wait.
constexpr std::size_t ATTEMPTS = BACKOFF.size() + 1;
constexpr std::string_view LOG_TARGET = "tessaly::client";

// `attempts_made` is the number of attempts already sent (1 before the second).
void log_retry(std::string_view url, std::uint64_t attempts_made) {
  plv::log::debug(LOG_TARGET, "retrying GET",
                  {plv::log::Field::debug("url", plv::http::shown_url(url)),
                   plv::log::Field::debug("attempt", attempts_made)});
}

// Every request carries the client's token; GET and DELETE leave the body at its empty default.
plv::http::Request request_to(plv::http::Method method, std::string url,
                              const TrackerClient& client, std::string body = {}) {
  return plv::http::Request{
      .method = method, .url = std::move(url), .token = client.token(), .body = std::move(body)};
}

// Suspends only this coroutine on its own executor while the timer runs; other work on that
// executor keeps going.
asio::awaitable<void> wait_for(std::chrono::milliseconds delay) {
  auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, delay);
  // A cancelled wait (the runtime going down) just ends the wait early.
  [[maybe_unused]] auto [error] =
      co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
}

}  // namespace

asio::awaitable<Expected<std::string>> get_with_retry(const TrackerClient& client,
                                                      std::string url) {
  std::optional<RequestError> remembered;
  // Trace: attempt 1 goes out at once; attempt 2 waits BACKOFF[0] = 200 ms and logs 1 attempt
  // made; attempt 3 waits BACKOFF[1] = 800 ms and logs 2.
  for (std::size_t attempt = 1; attempt <= ATTEMPTS; ++attempt) {
    if (attempt > 1) {
      co_await wait_for(BACKOFF[attempt - 2]);
      log_retry(url, attempt - 1);
    }
    auto outcome = co_await client.http().exchange(request_to(plv::http::Method::Get, url, client));
    detail::Settled settled = detail::settle(url, std::move(outcome));
    // A 2xx body returns at once. A non-retryable error ends the loop without further waits. A
    // retryable one is remembered, and the loop goes on.
    if (settled.result) co_return std::move(*settled.result);
    if (!settled.retryable) co_return std::unexpected(std::move(settled.result).error());
    remembered = std::move(settled.result).error();
  }
  // Reached only when every attempt gave a retryable error, so remembered is set and holds the
  // last one.
  co_return std::unexpected(std::move(*remembered));
}

asio::awaitable<Expected<std::string>> post_json(const TrackerClient& client, std::string_view path,
                                                 const plv::json::Value& body) {
  auto answer = co_await detail::post_for_answer(client, path, body);
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return std::move(answer->body);
}

asio::awaitable<Expected<detail::ChangeAnswer>> detail::post_for_answer(
    const TrackerClient& client, std::string_view path, const plv::json::Value& body) {
  // The URL is built once and used for both the request and settle_change, so an error names the
  // URL that was sent.
  std::string url = client.url_for(path);
  auto outcome = co_await client.http().exchange(
      request_to(plv::http::Method::Post, url, client, plv::json::to_compact(body)));
  co_return settle_change(url, std::move(outcome));
}

asio::awaitable<Expected<void>> delete_(const TrackerClient& client, std::string_view path) {
  std::string url = client.url_for(path);
  auto outcome =
      co_await client.http().exchange(request_to(plv::http::Method::Delete, url, client));
  // The answer's body is dropped; only success or the error is kept.
  auto answer = detail::settle_change(url, std::move(outcome));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return Expected<void>{};
}

}  // namespace tessaly::client
