#include <gtest/gtest.h>

#include <string>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

void expect_no_response(const Outcome& outcome, const std::string& description) {
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().stage, Failure::Stage::NoResponse);
  EXPECT_EQ(outcome.error().description, description);
}

void expect_broken_body(const Outcome& outcome, std::uint16_t status) {
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().stage, Failure::Stage::Body);
  EXPECT_EQ(outcome.error().status, status);
  EXPECT_EQ(outcome.error().description, "error decoding response body");
}

TEST_F(ExchangeTest, RequestsThatCannotBeFormedAreBuilderErrors) {
  struct BuilderCase {
    const char* url;
    const char* description;
  };
  constexpr BuilderCase CASES[] = {
      {"not a url", "builder error"},
      {"", "builder error"},
      {"127.0.0.1/api/x", "builder error"},  // no scheme is guessed
      {"http://", "builder error"},
      {"http://h:99999/", "builder error"},
      {"http://h/a b", "builder error"},
      {"ftp://127.0.0.1/api/x", "builder error for url (ftp://127.0.0.1/api/x)"},
      {"foo://bar", "builder error for url (foo://bar/)"},
      {"file:///etc/passwd", "builder error for url (file:///etc/passwd)"},
  };
  for (const BuilderCase& c : CASES) {
    SCOPED_TRACE(c.url);
    expect_no_response(exchange(request(Method::Get, c.url)), c.description);
  }
  EXPECT_TRUE(tracker_.requests().empty());
}

// A control character would end the Authorization header early and let the token inject
// headers or a second request; tab is the one a header value may hold.
TEST_F(ExchangeTest, TokenWithAControlCharacterIsRefusedBeforeSending) {
  for (int byte = 0; byte < 128; ++byte) {
    const bool refused = (byte < 0x20 && byte != '\t') || byte == 0x7f;
    if (!refused) continue;
    SCOPED_TRACE(byte);
    std::string token = "abc";
    token += static_cast<char>(byte);
    token += "X-Injected: 1";
    expect_no_response(exchange(get("/api/x", token)), "builder error");
  }
  EXPECT_TRUE(tracker_.requests().empty());
}

TEST_F(ExchangeTest, RefusedConnectionNamesTheUrlAsParsed) {
  const fixtures::RefusingPort port;
  const std::string url = port.url("/api/x?fields=id");
  expect_no_response(exchange(request(Method::Get, url)),
                     "error sending request for url (" + url + ")");
  // A base without a path is shown with the "/" the parser gives it.
  expect_no_response(exchange(request(Method::Get, port.url(""))),
                     "error sending request for url (" + port.url("/") + ")");
}

TEST_F(ExchangeTest, ConnectionClosedBeforeTheHeadIsNoResponse) {
  tracker_.script("GET", "/api/x", {fixtures::closed_before_head()});
  tracker_.script("POST", "/api/x", {fixtures::closed_before_head()});
  expect_no_response(exchange(get("/api/x")),
                     "error sending request for url (" + tracker_.url("/api/x") + ")");
  expect_no_response(exchange(request(Method::Post, tracker_.url("/api/x"), "t", "{}")),
                     "error sending request for url (" + tracker_.url("/api/x") + ")");
}

// Whatever libcurl makes of a head that the connection cut off (it may even report success with
// the status it read), no response arrived: POST and DELETE must not pass for done, and a GET
// may try again.
TEST_F(ExchangeTest, HeadCutOffIsNoResponseForEveryMethod) {
  constexpr const char* HEADS[] = {
      "HTTP/1.1 200 OK\r\n",
      "HTTP/1.1 200 OK\r\nContent-Le",
      "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n",
      "HTTP/1.1 204 No Content\r\n",
      "HTTP/1.1 100 Continue\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r",
  };
  constexpr Method METHODS[] = {Method::Get, Method::Post, Method::Delete};
  const std::string url = tracker_.url("/api/x");
  for (const char* head : HEADS) {
    for (const Method method : METHODS) {
      SCOPED_TRACE(testing::Message() << head << " method " << static_cast<int>(method));
      tracker_.answer_always(fixtures::head_cut_off(head));
      expect_no_response(exchange(request(method, url, "t", "{}")),
                         "error sending request for url (" + url + ")");
      EXPECT_EQ(tracker_.take_requests().size(), 1u);
    }
  }
}

TEST_F(ExchangeTest, BodyCutShortIsABodyFailureWithTheStatus) {
  tracker_.script("GET", "/api/ok", {fixtures::reply(200, "[1,2").cut_short()});
  tracker_.script("GET", "/api/busy", {fixtures::reply(503, "bu").cut_short()});
  expect_broken_body(exchange(get("/api/ok")), 200);
  expect_broken_body(exchange(get("/api/busy")), 503);
}

TEST_F(ExchangeTest, DeadlineBeforeTheHeadIsNoResponse) {
  const auto client = make_client(std::chrono::milliseconds(300));
  ASSERT_NE(client, nullptr);
  tracker_.script("GET", "/api/slow", {fixtures::reply(200).after(std::chrono::seconds(3))});
  expect_no_response(exchange_with(*client, get("/api/slow")),
                     "error sending request for url (" + tracker_.url("/api/slow") + ")");
}

TEST_F(ExchangeTest, DeadlineWhileTheBodyIsReadIsABodyFailure) {
  const auto client = make_client(std::chrono::milliseconds(300));
  ASSERT_NE(client, nullptr);
  tracker_.script("GET", "/api/slow",
                  {fixtures::reply(200, "[]").body_after(std::chrono::seconds(3))});
  expect_broken_body(exchange_with(*client, get("/api/slow")), 200);
}

}  // namespace
}  // namespace plv::http
