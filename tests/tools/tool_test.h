#pragma once

#include <gtest/gtest.h>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/server/tracker_server.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/recorded_requests.h"
#include "tests/fixtures/run.h"

namespace plovane::tools {

// A fake tracker, a client pointed at it, and run() to drive one tool body to its text.
class ToolTest : public testing::Test {
 protected:
  fixtures::FakeTracker tracker_;
  std::shared_ptr<const tessaly::client::TrackerClient> client_ =
      tessaly::client::TrackerClient::create(tracker_.base_url(), "t");
  asio::io_context io_;

  ToolText run(asio::awaitable<ToolText> body) {
    std::optional<ToolText> out = fixtures::run(io_, std::move(body));
    if (!out) {
      ADD_FAILURE() << "the body never completed";
      return std::unexpected(plv::mcp::ProtocolError{0, "never completed"});
    }
    return std::move(*out);
  }

  // Method and target of each request so far, as "GET /api/...".
  std::vector<std::string> requests() { return fixtures::request_lines(tracker_); }
};

}  // namespace plovane::tools
