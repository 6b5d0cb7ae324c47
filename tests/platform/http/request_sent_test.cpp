// Whether a failed exchange's request had gone out whole: a change that may have reached the
// tracker must never be taken for one that was not sent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/http/client.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

using std::chrono::milliseconds;

TEST_F(ExchangeTest, AFailureSaysWhetherTheWholeRequestHadGoneOut) {
  const auto client = make_client(milliseconds(500));
  ASSERT_NE(client, nullptr);
  const fixtures::RefusingPort refusing;
  const fixtures::UnreadPort unread;
  tracker_.script("POST", "/api/late", {fixtures::reply(200, "{}").after(milliseconds(3000))});
  tracker_.script("DELETE", "/api/late", {fixtures::reply(200).after(milliseconds(3000))});
  tracker_.script("POST", "/api/closed", {fixtures::closed_before_head()});
  tracker_.script("DELETE", "/api/closed", {fixtures::closed_before_head()});
  tracker_.script("POST", "/api/cut", {fixtures::reply(201, R"({"id":)").cut_short()});
  tracker_.script("DELETE", "/api/cut", {fixtures::reply(200, "{").cut_short()});
  tracker_.script("POST", "/api/head", {fixtures::head_cut_off("HTTP/1.1 200 OK\r\n")});
  // More than any kernel buffers for a peer that reads nothing.
  const std::string huge_body(std::size_t{48} << 20, ' ');
  struct SentCase {
    const char* name;
    Request request;
    Failure::Stage stage;
    bool sent;
  };
  const SentCase cases[] = {
      {"refused POST", request(Method::Post, refusing.url("/api/x"), "t", "{}"),
       Failure::Stage::NoResponse, false},
      {"refused DELETE", request(Method::Delete, refusing.url("/api/x")),
       Failure::Stage::NoResponse, false},
      {"POST past its deadline", request(Method::Post, tracker_.url("/api/late"), "t", "{}"),
       Failure::Stage::NoResponse, true},
      {"DELETE past its deadline", request(Method::Delete, tracker_.url("/api/late")),
       Failure::Stage::NoResponse, true},
      {"POST closed unanswered", request(Method::Post, tracker_.url("/api/closed"), "t", "{}"),
       Failure::Stage::NoResponse, true},
      {"DELETE closed unanswered", request(Method::Delete, tracker_.url("/api/closed")),
       Failure::Stage::NoResponse, true},
      {"POST head cut off", request(Method::Post, tracker_.url("/api/head"), "t", "{}"),
       Failure::Stage::NoResponse, true},
      {"POST body cut", request(Method::Post, tracker_.url("/api/cut"), "t", "{}"),
       Failure::Stage::Body, true},
      {"DELETE body cut", request(Method::Delete, tracker_.url("/api/cut")), Failure::Stage::Body,
       true},
      {"POST never read", request(Method::Post, unread.url("/api/x"), "t", huge_body),
       Failure::Stage::NoResponse, false},
  };
  for (const SentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = exchange_with(*client, c.request);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().stage, c.stage);
    EXPECT_EQ(outcome.error().request_sent, c.sent);
  }
}

// What the final head names its body as, for the client to tell the tracker's answers from a
// page in front of it.
TEST_F(ExchangeTest, AResponseCarriesItsContentType) {
  tracker_.script("POST", "/api/page",
                  {fixtures::reply(200, "<html></html>")
                       .with_header("Content-Type", "text/html; charset=UTF-8")});
  tracker_.script("POST", "/api/none", {fixtures::reply(200, "{}")});
  const Outcome page = exchange(request(Method::Post, tracker_.url("/api/page"), "t", "{}"));
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->content_type, "text/html; charset=UTF-8");
  const Outcome none = exchange(request(Method::Post, tracker_.url("/api/none"), "t", "{}"));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->content_type, "");
}

}  // namespace
}  // namespace plv::http
