#include <gtest/gtest.h>

#include <string>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

// The tracker may have acted on a POST or DELETE whose connection then died without an answer,
// so neither may go out a second time behind the caller's back (libcurl would resend it on a
// fresh connection when the dead connection was a reused one).
TEST_F(ExchangeTest, PostAndDeleteGoOutOnceEvenOnADeadReusedConnection) {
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
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, name);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
  }
}

// The guard against resending must leave redirects alone: a POST answered by 303 goes on as the
// GET that the redirect asks for.
TEST_F(ExchangeTest, PostFollowsASeeOtherRedirect) {
  tracker_.script("POST", "/api/act",
                  {fixtures::reply(303).with_header("Location", "/api/result")});
  tracker_.script("GET", "/api/result", {fixtures::reply(200, "done")});
  const Outcome outcome = exchange(request(Method::Post, tracker_.url("/api/act"), "t", "{}"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->body, "done");
  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "GET");
}

}  // namespace
}  // namespace plv::http
