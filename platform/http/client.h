#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/request.h"
#include "platform/memory/budget.h"

namespace plv::http {

namespace detail {
class ConnectionCap;
class Engine;
class PausedBodies;
class SharedCaches;
}  // namespace detail

struct Options {
  // Whole-request deadline: from the start of an exchange until its body has been read, time
  // spent waiting for memory (paused, or held back before the start) not counted. A GET's time
  // includes its wait for a free connection. A POST or DELETE is never sent without its whole
  // time to be answered: its time starts once it has a connection, and it waits for one at most
  // this long, failing unsent if none comes.
  std::chrono::milliseconds timeout{10'000};
  // Connections open at once, idle ones included, over every event loop the client serves;
  // further exchanges wait for one to be free.
  std::size_t max_connections = 32;
  // What response bodies are charged to; null for the process's budget. While it is over, a
  // body does not grow (its transfer pauses) and no exchange starts.
  memory::Budget* budget = nullptr;
};

// The process's HTTP client. An exchange runs on the execution context of the coroutine that
// awaits it, driven by that context's own event loop: the client keeps one libcurl multi handle
// (its connection pool) per context it is used on, made on first use, and no thread of its own.
// The engines of one client share resolved names and TLS sessions, one cap on the connections
// open at once, and the memory budget their response bodies are charged to.
//
// Threading: exchange() may be called from coroutines on any number of contexts at once, and a
// context may be run by any number of threads (each engine's work runs on a strand of its
// context). A completion resumes the awaiting coroutine directly on the thread that drove the
// transfer when the coroutine's executor allows it (always for a plain io_context executor),
// otherwise it is dispatched to that executor. An exchange counts as work on its context until it
// completes.
//
// Lifetimes: destroying the client, or a context with exchanges in flight, ends those exchanges
// with the "error sending request" failure (for a destroyed context, when its coroutines are
// destroyed with it, nothing observes that).
class Client {
 public:
  // Fails with libcurl's text when libcurl cannot be initialised.
  [[nodiscard]] static std::expected<std::shared_ptr<Client>, std::string> create(Options options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // One request and its whole response. A GET follows redirects whose heads are complete (at
  // most 10, http and https only, the token kept to the request's origin); a POST or DELETE is
  // never redirected, goes out on a connection of its own and is never sent twice. Any status is
  // a Response, except a redirect of a POST or DELETE; a Failure says whether the response head
  // had arrived.
  asio::awaitable<Outcome> exchange(Request request);

 private:
  Client(Options options, std::shared_ptr<detail::SharedCaches> caches);
  // The engine on the context of `executor`; null when libcurl cannot give one.
  [[nodiscard]] std::shared_ptr<detail::Engine> engine_for(const asio::any_io_executor& executor);

  Options options_;
  std::shared_ptr<detail::SharedCaches> caches_;
  std::shared_ptr<detail::ConnectionCap> cap_;
  std::shared_ptr<detail::PausedBodies> paused_;
  std::uint64_t id_;  // names this client's engines in each context; never reused
  std::mutex mutex_;
  std::vector<std::shared_ptr<detail::Engine>> engines_;  // guarded by mutex_
};

}  // namespace plv::http
