#pragma once

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"

namespace plv::http {

inline Request request(Method method, std::string url, std::string token = "t",
                       std::string body = {}) {
  return Request{
      .method = method, .url = std::move(url), .token = std::move(token), .body = std::move(body)};
}

// A client with a short deadline, so that deadline cases stay quick, and a fake tracker.
class ExchangeTest : public ::testing::Test {
 protected:
  static std::shared_ptr<Client> make_client(std::chrono::milliseconds timeout) {
    auto client = Client::create(Options{.timeout = timeout});
    if (!client) return nullptr;
    return std::move(*client);
  }

  // The outcome of one exchange; a missing outcome (the bound passed) fails the test.
  Outcome exchange(Request request) { return exchange_with(*client_, std::move(request)); }

  Outcome exchange_with(Client& client, Request request) {
    auto outcome = fixtures::run(io_, client.exchange(std::move(request)));
    if (!outcome) {
      ADD_FAILURE() << "the exchange did not finish";
      return std::unexpected(Failure{});
    }
    return std::move(*outcome);
  }

  Request get(std::string_view target, std::string token = "secret") const {
    return request(Method::Get, tracker_.url(target), std::move(token));
  }

  asio::io_context io_;
  fixtures::FakeTracker tracker_;
  std::shared_ptr<Client> client_ = make_client(std::chrono::seconds(5));
};

}  // namespace plv::http
