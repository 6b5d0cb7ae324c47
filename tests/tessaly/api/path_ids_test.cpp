// Operations that take an id for a path refuse an empty one before any request, also those that
// no tool calls with an argument of its own.

#include <gtest/gtest.h>

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>

#include "tessaly/src/api/agile.h"
#include "tessaly/src/api/issue_search.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using client::ClientError;
using client::TrackerClient;

using Refusal = std::expected<std::string, ClientError>;

template <class T>
asio::awaitable<Refusal> refusal(asio::awaitable<std::expected<T, ClientError>> operation) {
  auto done = co_await std::move(operation);
  if (done) co_return "succeeded";
  co_return done.error().to_string();
}

struct OperationCase {
  std::string_view what;
  asio::awaitable<Refusal> (*call)(const TrackerClient&);
  std::string_view error;
};

const OperationCase CASES[] = {
    {"a board's sprints",
     [](const TrackerClient& c) { return refusal(fetch_board_sprints(c, "")); },
     "board id is required"},
    {"an issue's sprints for the search",
     [](const TrackerClient& c) { return refusal(fetch_issue_sprint_refs(c, "")); },
     "issue id is required"},
};

class PathIds : public client::TrackerTest {};

TEST_F(PathIds, AnEmptyIdIsRefusedBeforeAnyRequest) {
  tracker_.answer_always(fixtures::reply(200, "[]"));
  for (const OperationCase& c : CASES) {
    SCOPED_TRACE(c.what);
    const Refusal refused = run(c.call(*client_));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, c.error);
    EXPECT_TRUE(targets().empty());
  }
}

}  // namespace
}  // namespace tessaly::api
