/*
 * Creates the HTTP client and runs each exchange by handing a libcurl transfer to the engine that
 * serves the awaiting coroutine's execution context. create initialises libcurl once per process
 * and builds the shared caches. The private constructor then adds the connection cap, the
 * paused-body tracker and a fresh id. exchange prepares the URL and transfer, gets the context's
 * engine through EngineService under the client's id, and suspends in StartTransfer until the
 * transfer's on_done callback delivers an Outcome. The client keeps each engine it made so that
 * its destructor can close them.
 */
#include "platform/http/client.h"

#include <curl/curl.h>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/dispatch.hpp>
#include <asio/execution/context.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/io_context.hpp>
#include <asio/prefer.hpp>
#include <asio/query.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>
#include <utility>

#include "platform/http/connection_cap.h"
#include "platform/http/engine.h"
#include "platform/http/engine_service.h"
#include "platform/http/failures.h"
#include "platform/http/paused_bodies.h"
#include "platform/http/prepare.h"
#include "platform/http/shared_caches.h"
#include "platform/http/transfer.h"

namespace plv::http {
namespace {

CURLcode init_libcurl_once() {
  // The function-local static runs curl_global_init at most once, even under concurrent calls.
  // Every later call returns that first result, so a failed init is reported again by each create
  // rather than retried.
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result;
}

std::uint64_t next_client_id() {
  static std::atomic<std::uint64_t> last{0};
  // Relaxed ordering is enough because only uniqueness matters; adding one makes the first id 1.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The context's own executor, so that an engine made for a coroutine on a strand does not tie
// every other coroutine of the context to that strand.
asio::any_io_executor context_executor(const asio::any_io_executor& executor) {
  using IoStrand = asio::strand<asio::io_context::executor_type>;
  using PoolStrand = asio::strand<asio::thread_pool::executor_type>;
  // A strand over an io_context or thread_pool executor is unwrapped to the executor it wraps.
  if (const auto* strand = executor.target<IoStrand>()) return strand->get_inner_executor();
  if (const auto* strand = executor.target<PoolStrand>()) return strand->get_inner_executor();
  // Any other executor is kept but made untracked, so an engine holding it does not keep the
  // context's run() from returning.
  return asio::prefer(executor, asio::execution::outstanding_work.untracked);
}

// Hands a transfer to the engine. Its outcome resumes the awaiting coroutine through the
// coroutine's executor, at once when the engine runs where that executor may run it; until then
// the exchange counts as work of that executor.
struct StartTransfer {
  detail::Engine* engine;
  std::unique_ptr<detail::Transfer>* transfer;

  template <class Handler>
  void operator()(Handler handler) const {
    // Tracked work keeps the coroutine's context running while the transfer is in flight; it ends
    // when the completion lambda holding it is destroyed.
    auto work = asio::prefer(asio::get_associated_executor(handler),
                             asio::execution::outstanding_work.tracked);
    (*transfer)->on_done([handler = std::move(handler),
                          work = std::move(work)](Outcome outcome) mutable {
      // dispatch runs the handler inline when the current thread may run work of that executor,
      // and otherwise queues it there.
      asio::dispatch(work, [handler = std::move(handler), outcome = std::move(outcome)]() mutable {
        std::move(handler)(std::move(outcome));
      });
    });
    // The completion callback is set before the transfer is moved out of the coroutine's local
    // pointer and into the engine.
    engine->start(std::move(*transfer));
  }
};

}  // namespace

std::expected<std::shared_ptr<Client>, std::string> Client::create(Options options) {
  const CURLcode init = init_libcurl_once();
  if (init != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(init)));
  auto caches = detail::SharedCaches::make();
  if (!caches) return std::unexpected(std::string("curl_share_init failed"));
  // The constructor is private, so std::make_shared cannot reach it.
  return std::shared_ptr<Client>(new Client(options, std::move(caches)));
}

Client::Client(Options options, std::shared_ptr<detail::SharedCaches> caches)
    : options_(options),
      caches_(std::move(caches)),
      cap_(std::make_shared<detail::ConnectionCap>(options.max_connections)),
      paused_(
          detail::PausedBodies::make(options.budget ? *options.budget : memory::Budget::process())),
      id_(next_client_id()) {}

Client::~Client() {
  std::vector<std::shared_ptr<detail::Engine>> engines;
  {
    const std::lock_guard lock(mutex_);
    // The engines are taken out under the lock and closed after it is released.
    engines.swap(engines_);
  }
  for (auto& engine : engines) engine->close();
}

std::shared_ptr<detail::Engine> Client::engine_for(const asio::any_io_executor& executor) {
  auto& context = asio::query(executor, asio::execution::context);
  auto& service = asio::use_service<detail::EngineService>(context);
  return service.engine_for(id_, [&]() -> std::shared_ptr<detail::Engine> {
    auto engine = detail::Engine::make(
        context_executor(executor), caches_, cap_, paused_,
        {.max_connections = options_.max_connections, .deadline = options_.timeout});
    // A null engine reaches exchange, which then fails with the sending failure.
    if (!engine) return nullptr;
    const std::lock_guard lock(mutex_);
    // Recorded so that the destructor can close this engine.
    engines_.push_back(engine);
    return engine;
  });
}

asio::awaitable<Outcome> Client::exchange(Request request) {
  auto url = prepare_url(request);
  if (!url) co_return std::unexpected(std::move(url).error());
  auto transfer = detail::Transfer::make(request, *url);
  if (!transfer) co_return std::unexpected(failures::sending(*url));
  const auto executor = co_await asio::this_coro::executor;
  const auto engine = engine_for(executor);
  if (!engine) co_return std::unexpected(failures::sending(*url));
  // StartTransfer points at the local transfer; that pointer stays valid because the coroutine
  // frame outlives the initiation.
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(Outcome)>(
      StartTransfer{engine.get(), &transfer}, asio::use_awaitable);
}

}  // namespace plv::http
