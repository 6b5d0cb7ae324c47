// What a misbehaving tracker (or whatever answers in its place) makes of a request: every such
// answer ends in an error that says what happened, never in a success that did not happen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/http/request.h"
#include "platform/json/value.h"
#include "platform/log/capture.h"
#include "platform/log/filter.h"
#include "tessaly/src/client/requests.h"
#include "tessaly/src/client/settle.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::client {
namespace {

using fixtures::head_cut_off;
using fixtures::reply;

constexpr std::string_view CUT_NOTE = " [cut: body exceeds the limit of 64 MiB]";

class HostileAnswers : public TrackerTest {
 protected:
  std::string sending_failure(const std::string& url) const {
    return "transport error to " + url + ": error sending request for url (" + url + ")";
  }
};

// A head that breaks off is no answer: a GET tries again as after any send failure, and a POST
// or DELETE is reported failed, never done, saying that it may have been made.
TEST_F(HostileAnswers, HeadCutOffIsASendFailure) {
  const std::string MAY_HAVE_BEEN_MADE =
      "; the whole request was sent and no answer came, so the change may have been made: check "
      "before repeating it";
  constexpr const char* HEADS[] = {"HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nContent-Typ"};
  const std::string url = tracker_.url("/api/x");
  for (const char* head : HEADS) {
    SCOPED_TRACE(head);
    tracker_.answer_always(head_cut_off(head));

    const auto got = run(get_with_retry(*client_, url));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().to_string(), sending_failure(url));
    EXPECT_EQ(tracker_.take_requests().size(), 3u);

    const auto posted = run(post_json(*client_, "/api/x", plv::json::Object{}));
    ASSERT_FALSE(posted.has_value());
    EXPECT_EQ(posted.error().to_string(), sending_failure(url) + MAY_HAVE_BEEN_MADE);
    EXPECT_EQ(tracker_.take_requests().size(), 1u);

    const auto deleted = run(delete_(*client_, "/api/x"));
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error().to_string(), sending_failure(url) + MAY_HAVE_BEEN_MADE);
    EXPECT_EQ(tracker_.take_requests().size(), 1u);
  }
}

// A body with no end fails at the size limit, at once (no second attempt of a GET); an error
// body is shown cut to the limit, saying so.
TEST_F(HostileAnswers, BodiesEndAtTheSizeLimit) {
  client_ = client_with("secret", std::chrono::seconds(120));
  const std::string url = tracker_.url("/api/x");
  tracker_.script("GET", "/api/x", {reply(200).endless()});
  const auto got = run(get_with_retry(*client_, url));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().to_string(),
            "transport error to " + url +
                ": error decoding response body: body exceeds the limit of 64 MiB");
  EXPECT_EQ(tracker_.take_requests().size(), 1u);

  tracker_.script("POST", "/api/x", {reply(502).endless()});
  // Of the body read to the limit, the text shows its first 64 KiB.
  const std::string shown(64 * 1024, 'x');
  const auto posted = run(post_json(*client_, "/api/x", plv::json::Object{}));
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error().to_string(),
            "HTTP 502 from " + url + ": " + shown + "\u2026 (" +
                std::to_string(plv::http::MAX_BODY_BYTES - shown.size()) +
                " more bytes not shown)" + std::string(CUT_NOTE));
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

// The redirect of a POST or DELETE to another origin is the tracker's answer, an error: its body
// (a comment's text) goes nowhere else, and that origin's answer is not taken for the tracker's.
TEST_F(HostileAnswers, PostAndDeleteRedirectedElsewhereFailWithTheRedirect) {
  fixtures::FakeTracker other;
  other.answer_always(reply(200, "{}"));
  const std::string landing = other.url("/api/comments");
  tracker_.script("POST", "/api/x", {reply(307).with_header("Location", landing)});
  tracker_.script("DELETE", "/api/x", {reply(308).with_header("Location", landing)});
  const std::string url = tracker_.url("/api/x");
  const std::string refused =
      ": redirect not followed (Location: " + landing + "): the change was not sent there";

  const auto posted = run(post_json(*client_, "/api/x", plv::json::Object{}));
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error().to_string(), "HTTP 307 from " + url + refused);
  const auto deleted = run(delete_(*client_, "/api/x"));
  ASSERT_FALSE(deleted.has_value());
  EXPECT_EQ(deleted.error().to_string(), "HTTP 308 from " + url + refused);
  EXPECT_EQ(tracker_.take_requests().size(), 2u);
  EXPECT_TRUE(other.requests().empty());
}

// A base URL with a password goes out with it, but no error text or log line shows it.
TEST_F(HostileAnswers, PasswordOfTheBaseUrlIsShownHidden) {
  const std::string port = std::to_string(tracker_.port());
  client_ =
      client_with("secret", std::chrono::seconds(5), "http://admin:hunter2@127.0.0.1:" + port);
  const std::string shown = "http://admin:***@127.0.0.1:" + port;
  tracker_.script("GET", "/api/missing", {reply(404, "no")});
  tracker_.script("GET", "/api/broken", {reply(200, "{")});
  tracker_.script("GET", "/api/busy", {reply(503, "busy").closing(), head_cut_off("HTTP/1.1 2")});
  const plv::log::ScopedCapture log(*plv::log::Filter::parse("tessaly::client=debug"));

  const auto missing = run(get_json<plv::json::Value>(*client_, "/api/missing"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().to_string(), "HTTP 404 from " + shown + "/api/missing: no");
  const auto broken = run(get_json<plv::json::Value>(*client_, "/api/broken"));
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().to_string(),
            "decode response from " + shown +
                "/api/broken: EOF while parsing an object at line 1 column 1");
  const auto busy = run(get_json<plv::json::Value>(*client_, "/api/busy"));
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error().to_string(), sending_failure(shown + "/api/busy"));
  EXPECT_EQ(tracker_.take_requests().size(), 5u);

  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    EXPECT_NE(line.find("url=\"" + shown + "/api/busy\""), std::string::npos) << line;
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  }
}

// A character that the limit split is left out rather than shown as a replacement character;
// invalid bytes before the cut are still replaced. (The flag says the body was cut: its size
// is the HTTP client's business.)
TEST(Settle, ErrorBodyCutInsideACharacterDropsThatCharacter) {
  struct CutCase {
    std::string_view body;
    std::string_view shown;
  };
  constexpr CutCase CASES[] = {
      {"ab\xC3", "ab"},
      {"ab\xE2\x82", "ab"},
      {"ab\xF0\x9F\x98", "ab"},
      {"ab\xC3\xA9", "ab\xC3\xA9"},
      {"ab\x80", "ab\xEF\xBF\xBD"},
      {"\xFF\xC3", "\xEF\xBF\xBD"},
      {"\xC3", ""},
      {"", ""},
  };
  for (const CutCase& c : CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.body)));
    const auto settled =
        detail::settle("http://h/api/x", plv::http::Response{.status = 400,
                                                             .body = std::string(c.body),
                                                             .body_cut = true,
                                                             .charge = {},
                                                             .content_type = {}});
    ASSERT_FALSE(settled.result.has_value());
    EXPECT_FALSE(settled.retryable);
    EXPECT_EQ(settled.result.error().to_string(),
              "HTTP 400 from http://h/api/x: " + std::string(c.shown) + std::string(CUT_NOTE));
  }
}

}  // namespace
}  // namespace tessaly::client
