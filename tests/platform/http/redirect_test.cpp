#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/recorded_requests.h"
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

// A change is never redirected, whatever the status and wherever the Location leads: on the
// tracker's own origin a redirect (to a login page, say) would carry the change elsewhere or turn
// it into a GET whose answer passes for the change's; elsewhere it would also hand over the body.
// The redirect ends the exchange at its head, a failure naming the Location as it resolves.
TEST_F(ExchangeTest, ChangesAreNeverRedirected) {
  fixtures::FakeTracker other;
  other.answer_always(fixtures::reply(200, "{}"));
  tracker_.answer_always(fixtures::reply(200, "<html>login</html>"));
  const std::string landing = other.url("/landing");
  const std::string port = std::to_string(tracker_.port());
  struct RefusedCase {
    Method method;
    std::uint16_t status;
    std::string location;
    std::string named;  // the Location as the failure names it
  };
  const RefusedCase CASES[] = {
      {Method::Post, 302, "/login", tracker_.url("/login")},
      {Method::Delete, 302, "/login", tracker_.url("/login")},
      {Method::Post, 301, tracker_.url("/api/moved"), tracker_.url("/api/moved")},
      {Method::Delete, 301, "/api/moved", tracker_.url("/api/moved")},
      {Method::Post, 303, "/api/result", tracker_.url("/api/result")},
      {Method::Delete, 303, "/final", tracker_.url("/final")},
      {Method::Post, 307, "moved", tracker_.url("/api/moved")},
      {Method::Delete, 308, "/api/act", tracker_.url("/api/act")},
      {Method::Post, 300, "/api/choice", tracker_.url("/api/choice")},
      {Method::Post, 307, landing, landing},
      {Method::Post, 308, landing, landing},
      {Method::Post, 302, landing, landing},
      {Method::Post, 303, landing, landing},
      {Method::Delete, 307, landing, landing},
      {Method::Delete, 301, landing, landing},
      {Method::Post, 307, "//127.0.0.1:" + std::to_string(other.port()) + "/landing", landing},
      {Method::Post, 307, "https://127.0.0.1:" + port + "/api/x",
       "https://127.0.0.1:" + port + "/api/x"},
      {Method::Post, 307, "http://user:pw@localhost:" + port + "/x",
       "http://user:***@localhost:" + port + "/x"},
      {Method::Delete, 302, "http://[::1", "http://[::1"},
  };
  for (const RefusedCase& c : CASES) {
    const std::string method = c.method == Method::Post ? "POST" : "DELETE";
    SCOPED_TRACE(testing::Message() << method << " " << c.status << " " << c.location);
    tracker_.script(
        method, "/api/act",
        {fixtures::reply(c.status, "<html>moved</html>").with_header("Location", c.location)});
    const Outcome outcome =
        exchange(request(c.method, tracker_.url("/api/act"), "t", R"({"text":"private"})"));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().stage, Failure::Stage::RefusedRedirect);
    EXPECT_EQ(outcome.error().status, c.status);
    EXPECT_EQ(outcome.error().description,
              "redirect not followed (Location: " + c.named + "): the change was not sent there");
    EXPECT_EQ(fixtures::request_lines(tracker_), std::vector<std::string>{method + " /api/act"});
  }
  EXPECT_TRUE(other.requests().empty());
}

// libcurl would follow a redirect whose head the connection cut off after its Location line; a
// head cut off is no answer, for a GET as for a change, and nothing more is sent. (A GET's caller
// may try again, as after any head cut off.)
TEST_F(ExchangeTest, RedirectHeadCutOffIsNotFollowed) {
  const std::string self = tracker_.url("/api/act");
  const std::string HEADS[] = {
      "HTTP/1.1 302 Found\r\nLocation: /api/next\r\n",
      "HTTP/1.1 302 Found\r\nLocation: /api/next\r\nContent-Length: 0\r\n",
      "HTTP/1.1 301 Moved Permanently\r\nLocation: " + self + "\r\n",
      "HTTP/1.1 303 See Other\r\nLocation: /api/next\r\n\r",
      "HTTP/1.1 307 Temporary Redirect\r\nLocation: /api/ne",
  };
  tracker_.script("GET", "/api/next", {fixtures::reply(200, "{}")});
  tracker_.script("POST", "/api/next", {fixtures::reply(200, "{}")});
  tracker_.script("DELETE", "/api/next", {fixtures::reply(200, "{}")});
  for (const std::string& head : HEADS) {
    for (const char* method : {"GET", "POST", "DELETE"}) {
      SCOPED_TRACE(testing::Message() << method << " " << testing::PrintToString(head));
      tracker_.script(method, "/api/act", {fixtures::head_cut_off(head)});
      const Method as = method == std::string_view("GET")    ? Method::Get
                        : method == std::string_view("POST") ? Method::Post
                                                             : Method::Delete;
      const Outcome outcome = exchange(request(as, self, "t", "{}"));
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error().stage, Failure::Stage::NoResponse);
      EXPECT_EQ(outcome.error().description, "error sending request for url (" + self + ")");
      EXPECT_EQ(fixtures::request_lines(tracker_),
                std::vector<std::string>{std::string(method) + " /api/act"});
    }
  }
}

// A complete redirect head is followed for a GET even when the connection closes after it.
TEST_F(ExchangeTest, GetFollowsACompleteRedirectHeadOnAClosedConnection) {
  tracker_.script("GET", "/api/old",
                  {fixtures::head_cut_off("HTTP/1.1 302 Found\r\nLocation: /api/new\r\n"
                                          "Content-Length: 0\r\n\r\n")});
  tracker_.script("GET", "/api/new", {fixtures::reply(200, "moved")});
  const Outcome outcome = exchange(get("/api/old"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->body, "moved");
  EXPECT_EQ(fixtures::request_lines(tracker_),
            (std::vector<std::string>{"GET /api/old", "GET /api/new"}));
}

}  // namespace
}  // namespace plv::http
