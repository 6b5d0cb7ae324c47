#include <gtest/gtest.h>

#include <string>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

fake::Answer redirect_to(std::string location) {
  return fake::reply(302).with_header("Location", std::move(location));
}

TEST_F(ExchangeTest, RedirectOnTheSameHostKeepsTheToken) {
  tracker_.script("GET", "/api/old", {redirect_to("/api/new")});
  tracker_.script("GET", "/api/new", {fake::reply(200, "moved")});
  const Outcome outcome = exchange(get("/api/old"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->body, "moved");

  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_NE(requests[1].header("Authorization"), nullptr);
  EXPECT_EQ(*requests[1].header("Authorization"), "Bearer secret");
}

// Another port is another origin: the token must not follow the redirect there.
TEST_F(ExchangeTest, RedirectToAnotherOriginDropsTheToken) {
  fake::FakeTracker other;
  other.script("GET", "/landing", {fake::reply(200, "elsewhere")});
  tracker_.script("GET", "/api/old", {redirect_to(other.url("/landing"))});
  const Outcome outcome = exchange(get("/api/old"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->body, "elsewhere");

  const auto requests = other.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Authorization"), nullptr);
  EXPECT_EQ(requests[0].head.find("secret"), std::string::npos) << requests[0].head;
}

TEST_F(ExchangeTest, RedirectsEndAfterTen) {
  for (int i = 0; i < 12; ++i) {
    tracker_.script("GET", "/r" + std::to_string(i), {redirect_to("/r" + std::to_string(i + 1))});
  }
  const Outcome outcome = exchange(get("/r0"));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().stage, Failure::Stage::NoResponse);
  EXPECT_EQ(outcome.error().description,
            "error sending request for url (" + tracker_.url("/r0") + ")");
  EXPECT_EQ(tracker_.requests().size(), 11u);
}

TEST_F(ExchangeTest, RedirectLeavesNeitherHttpNorHttps) {
  tracker_.script("GET", "/api/old", {redirect_to("ftp://127.0.0.1/file")});
  const Outcome outcome = exchange(get("/api/old"));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().stage, Failure::Stage::NoResponse);
}

// A 3xx without a Location is an answer like any other.
TEST_F(ExchangeTest, RedirectStatusWithoutLocationIsTheResponse) {
  tracker_.script("GET", "/api/x", {fake::reply(302, "nowhere")});
  const Outcome outcome = exchange(get("/api/x"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->status, 302);
  EXPECT_EQ(outcome->body, "nowhere");
}

}  // namespace
}  // namespace plv::http
