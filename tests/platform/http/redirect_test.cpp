#include <gtest/gtest.h>

#include <string>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

fixtures::Answer redirect_to(std::string location) {
  return fixtures::reply(302).with_header("Location", std::move(location));
}

TEST_F(ExchangeTest, RedirectOnTheSameHostKeepsTheToken) {
  tracker_.script("GET", "/api/old", {redirect_to("/api/new")});
  tracker_.script("GET", "/api/new", {fixtures::reply(200, "moved")});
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
  fixtures::FakeTracker other;
  other.script("GET", "/landing", {fixtures::reply(200, "elsewhere")});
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

// A 3xx without a Location (or with an empty one) is an answer like any other.
TEST_F(ExchangeTest, RedirectStatusWithoutLocationIsTheResponse) {
  tracker_.script("GET", "/api/x", {fixtures::reply(302, "nowhere")});
  tracker_.script("POST", "/api/x", {fixtures::reply(307, "nowhere").with_header("Location", "")});
  for (const Method method : {Method::Get, Method::Post}) {
    SCOPED_TRACE(static_cast<int>(method));
    const Outcome outcome = exchange(request(method, tracker_.url("/api/x"), "t", "{}"));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
    EXPECT_EQ(outcome->status, method == Method::Get ? 302 : 307);
    EXPECT_EQ(outcome->body, "nowhere");
  }
}

// A POST's body (a comment's text) and a DELETE must not be carried to another origin, nor its
// answer pass for the tracker's: the redirect is refused at its head, whatever its status.
TEST_F(ExchangeTest, PostAndDeleteAreNotRedirectedToAnotherOrigin) {
  fixtures::FakeTracker other;
  other.answer_always(fixtures::reply(200, "{}"));
  const std::string landing = other.url("/landing");
  struct RefusedCase {
    Method method;
    std::uint16_t status;
    std::string location;
    std::string named;  // the Location as the failure names it
  };
  const RefusedCase CASES[] = {
      {Method::Post, 307, landing, landing},
      {Method::Post, 308, landing, landing},
      {Method::Post, 302, landing, landing},
      {Method::Post, 303, landing, landing},
      {Method::Delete, 307, landing, landing},
      {Method::Delete, 301, landing, landing},
      {Method::Post, 307, "//127.0.0.1:" + std::to_string(other.port()) + "/landing", landing},
      {Method::Post, 307, "https://127.0.0.1:" + std::to_string(tracker_.port()) + "/api/x",
       "https://127.0.0.1:" + std::to_string(tracker_.port()) + "/api/x"},
      {Method::Post, 307, "http://user:pw@localhost:" + std::to_string(tracker_.port()) + "/x",
       "http://user:***@localhost:" + std::to_string(tracker_.port()) + "/x"},
  };
  for (const RefusedCase& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.location);
    tracker_.script(c.method == Method::Post ? "POST" : "DELETE", "/api/act",
                    {fixtures::reply(c.status).with_header("Location", c.location)});
    const Outcome outcome =
        exchange(request(c.method, tracker_.url("/api/act"), "t", R"({"text":"private"})"));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().stage, Failure::Stage::RefusedRedirect);
    EXPECT_EQ(outcome.error().status, c.status);
    EXPECT_EQ(outcome.error().description,
              "redirect to another origin not followed (Location: " + c.named + ")");
    EXPECT_EQ(tracker_.take_requests().size(), 1u);
  }
  EXPECT_TRUE(other.requests().empty());
}

// On the tracker's own origin a redirect is followed as before, the body going along on a 307.
TEST_F(ExchangeTest, PostIsRedirectedWithinItsOrigin) {
  tracker_.script("POST", "/api/act", {redirect_to(tracker_.url("/api/moved"))});
  tracker_.script("POST", "/api/act2",
                  {fixtures::reply(307).with_header("Location", "/api/moved")});
  tracker_.script("POST", "/api/moved", {fixtures::reply(200, "done")});
  tracker_.script("GET", "/api/moved", {fixtures::reply(200, "done")});
  for (const char* target : {"/api/act", "/api/act2"}) {
    SCOPED_TRACE(target);
    const Outcome outcome = exchange(request(Method::Post, tracker_.url(target), "t", "{}"));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
    EXPECT_EQ(outcome->body, "done");
    EXPECT_EQ(tracker_.take_requests().size(), 2u);
  }
}

}  // namespace
}  // namespace plv::http
