#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/recorded_requests.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

// The tracker may have acted on a POST or DELETE whose connection then died without an answer,
// so neither may go out a second time behind the caller's back (libcurl would resend it on a
// fresh connection when the dead connection was a reused one).
TEST_F(ExchangeTest, PostAndDeleteGoOutOnceWhenTheirConnectionDies) {
  constexpr Method METHODS[] = {Method::Post, Method::Delete};
  for (const Method method : METHODS) {
    const std::string name = method == Method::Post ? "POST" : "DELETE";
    SCOPED_TRACE(name);
    tracker_.script("GET", "/api/warm", {fixtures::reply(200, "{}")});
    tracker_.script(name, "/api/act", {fixtures::closed_before_head(), fixtures::reply(200, "{}")});
    ASSERT_TRUE(exchange(get("/api/warm")).has_value());
    const Outcome outcome = exchange(request(method, tracker_.url("/api/act"), "t", "{}"));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().stage, Failure::Stage::NoResponse);
    EXPECT_EQ(outcome.error().description,
              "error sending request for url (" + tracker_.url("/api/act") + ")");
    EXPECT_EQ(fixtures::request_lines(tracker_),
              (std::vector<std::string>{"GET /api/warm", name + " /api/act"}));
  }
}

// A change goes out on a connection opened for it and used for nothing else, so that it cannot
// meet a connection the tracker closed unannounced; reads keep reusing theirs.
TEST_F(ExchangeTest, ChangesGoOutOnConnectionsOfTheirOwn) {
  tracker_.answer_always(fixtures::reply(200, "{}"));
  const Method SEQUENCE[] = {Method::Get,  Method::Post, Method::Get,    Method::Delete,
                             Method::Post, Method::Get,  Method::Delete, Method::Get};
  for (const Method method : SEQUENCE) {
    ASSERT_TRUE(exchange(request(method, tracker_.url("/api/x"), "t", "{}")).has_value());
  }
  const auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), std::size(SEQUENCE));
  std::map<std::uint64_t, std::vector<std::string>> by_connection;
  for (const auto& request : requests) by_connection[request.connection].push_back(request.method);
  const std::map<std::uint64_t, std::vector<std::string>> expected = {
      {requests[0].connection, {"GET", "GET", "GET", "GET"}},
      {requests[1].connection, {"POST"}},
      {requests[3].connection, {"DELETE"}},
      {requests[4].connection, {"POST"}},
      {requests[6].connection, {"DELETE"}},
  };
  EXPECT_EQ(by_connection, expected);
  EXPECT_EQ(tracker_.connections_accepted(), 5u);
}

// Behind a tracker that closes every connection after its answer without saying so, a change
// must neither fail on the dead connection nor go out twice: each one arrives exactly once.
TEST_F(ExchangeTest, ChangesArriveOnceBehindATrackerThatClosesUnannounced) {
  constexpr std::size_t CHANGES = 200;
  tracker_.answer_always(
      fixtures::reply(200, "{}").closing_unannounced(std::chrono::milliseconds(20)));
  std::size_t succeeded = 0;
  for (std::size_t i = 0; i < CHANGES; ++i) {
    const Method method = i % 2 == 0 ? Method::Post : Method::Delete;
    const Outcome outcome = exchange(request(method, tracker_.url("/api/act"), "t", "{}"));
    if (outcome.has_value()) {
      ++succeeded;
    } else {
      ADD_FAILURE() << i << ": " << outcome.error().description;
    }
  }
  EXPECT_EQ(succeeded, CHANGES);
  const auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), CHANGES);
  for (std::size_t i = 0; i < CHANGES; ++i) {
    EXPECT_EQ(requests[i].method, i % 2 == 0 ? "POST" : "DELETE") << i;
  }
}

}  // namespace
}  // namespace plv::http
