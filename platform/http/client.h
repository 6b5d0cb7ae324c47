#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <expected>
#include <memory>
#include <string>

#include "platform/http/request.h"

namespace plv::http {

namespace detail {
class Engine;
}

struct Options {
  // Whole-request deadline: from the start of an exchange until its body has been read.
  std::chrono::milliseconds timeout{10'000};
};

// The process's HTTP client: one connection pool shared by every exchange, driven by one thread
// of its own, so that no thread waits per request. Safe to use from any number of threads.
//
// An exchange completes on the executor of the coroutine that awaits it, and counts as work on
// that executor until then; the executor's context must outlive every exchange in flight.
class Client {
 public:
  // Fails with libcurl's text when libcurl cannot be initialised.
  [[nodiscard]] static std::expected<std::shared_ptr<Client>, std::string> create(Options options);
  // Exchanges still in flight end with the "error sending request" failure.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // One request and its whole response, redirects followed (at most 10, http and https only).
  // Any status is a Response; a Failure says whether the response head had arrived.
  asio::awaitable<Outcome> exchange(Request request);

 private:
  Client(Options options, std::unique_ptr<detail::Engine> engine);

  Options options_;
  std::unique_ptr<detail::Engine> engine_;
};

}  // namespace plv::http
