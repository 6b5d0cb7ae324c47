#pragma once

#include <gtest/gtest.h>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/client.h"
#include "tessaly/src/client/tracker_client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/recorded_requests.h"
#include "tests/fixtures/run.h"

namespace tessaly::client {

// A fake tracker and a client pointed at it; run() drives one operation to its end.
class TrackerTest : public ::testing::Test {
 protected:
  std::shared_ptr<const TrackerClient> client_with(
      std::string token, std::chrono::milliseconds timeout = std::chrono::seconds(5),
      std::string base_url = {}) const {
    auto http = plv::http::Client::create(plv::http::Options{.timeout = timeout});
    if (!http) return nullptr;
    if (base_url.empty()) base_url = tracker_.base_url();
    return std::make_shared<const TrackerClient>(std::move(base_url), std::move(token),
                                                 std::move(*http));
  }

  template <class T>
  T run(asio::awaitable<T> task) {
    return fixtures::run_to_end(io_, std::move(task));
  }

  // The one request the operation made.
  fixtures::RecordedRequest only_request() { return fixtures::only_request(tracker_); }
  // The target of each request so far.
  std::vector<std::string> targets() { return fixtures::request_targets(tracker_); }

  asio::io_context io_;
  fixtures::FakeTracker tracker_;
  std::shared_ptr<const TrackerClient> client_ = client_with("secret");
};

}  // namespace tessaly::client
