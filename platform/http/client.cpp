#include "platform/http/client.h"

#include <curl/curl.h>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/use_awaitable.hpp>
#include <utility>

#include "platform/http/engine.h"
#include "platform/http/failures.h"
#include "platform/http/prepare.h"
#include "platform/http/transfer.h"

namespace plv::http {
namespace {

CURLcode init_libcurl_once() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result;
}

// Hands a transfer to the engine; its outcome is posted back to the awaiting coroutine's
// executor, which counts the exchange as outstanding work so that its context keeps running.
struct StartTransfer {
  detail::Engine* engine;
  std::unique_ptr<detail::Transfer>* transfer;

  template <class Handler>
  void operator()(Handler handler) const {
    auto work = asio::prefer(asio::get_associated_executor(handler),
                             asio::execution::outstanding_work.tracked);
    (*transfer)->on_done(
        [handler = std::move(handler), work = std::move(work)](Outcome outcome) mutable {
          asio::post(work, [handler = std::move(handler), outcome = std::move(outcome)]() mutable {
            std::move(handler)(std::move(outcome));
          });
        });
    engine->submit(std::move(*transfer));
  }
};

}  // namespace

std::expected<std::shared_ptr<Client>, std::string> Client::create(Options options) {
  const CURLcode init = init_libcurl_once();
  if (init != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(init)));
  auto engine = detail::Engine::start();
  if (!engine) return std::unexpected(std::move(engine).error());
  return std::shared_ptr<Client>(new Client(options, std::move(*engine)));
}

Client::Client(Options options, std::unique_ptr<detail::Engine> engine)
    : options_(options), engine_(std::move(engine)) {}

Client::~Client() = default;

asio::awaitable<Outcome> Client::exchange(Request request) {
  auto url = prepare_url(request);
  if (!url) co_return std::unexpected(std::move(url).error());
  auto transfer = detail::Transfer::make(request, *url, options_.timeout);
  if (!transfer) co_return std::unexpected(failures::sending(*url));
  Outcome outcome = co_await asio::async_initiate<decltype(asio::use_awaitable), void(Outcome)>(
      StartTransfer{engine_.get(), &transfer}, asio::use_awaitable);
  co_return outcome;
}

}  // namespace plv::http
