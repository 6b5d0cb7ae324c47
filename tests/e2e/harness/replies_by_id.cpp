/*
 * Reads a fixed number of JSON-RPC reply lines from the server into slots indexed by id, failing
 * the test on each line it cannot place.
 */
#include "tests/e2e/harness/replies_by_id.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace e2e {

std::vector<std::optional<std::string>> replies_by_id(ChildProcess& server, int count,
                                                      std::chrono::milliseconds next_reply) {
  std::vector<std::optional<std::string>> replies(static_cast<std::size_t>(count));
  const std::string prefix = R"({"jsonrpc":"2.0","id":)";
  // Counts lines read, not replies placed, so each rejected line still uses up one of the count.
  for (int i = 0; i < count; ++i) {
    auto line = server.out().read_line(next_reply);
    if (!line) {
      ADD_FAILURE() << "no reply after " << i;
      break;
    }
    if (!line->starts_with(prefix)) {
      ADD_FAILURE() << line->substr(0, 200);
      continue;
    }
    // stoi stops at the comma after the digits, so a line beginning {"jsonrpc":"2.0","id":7, gives
    // 7.
    const int id = std::stoi(line->substr(prefix.size()));
    if (id < 0 || id >= count) {
      ADD_FAILURE() << "unknown id " << id;
      continue;
    }
    auto& reply = replies[static_cast<std::size_t>(id)];
    EXPECT_FALSE(reply.has_value()) << "answered twice: " << id;
    reply = std::move(*line);
  }
  return replies;
}

}  // namespace e2e
