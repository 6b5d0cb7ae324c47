/*
 * Tests get_with_retry, which repeats a GET after a status from 500 to 599 and after transport
 * failures that come before any response head. Builder errors count among those failures. It makes
 * at most three attempts, with growing waits between them. RetryTest runs each call through run()
 * and captures debug lines logged under tessaly::client. Each test can therefore check the
 * requests the fake tracker recorded, their arrival times and the one "retrying GET" line written
 * per retry. Once a response head has arrived, other failures end the call at once, such as a 4xx
 * or a body that breaks off.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/log/capture.h"
#include "platform/log/filter.h"
#include "tessaly/src/client/requests.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::client {
namespace {

using fixtures::closed_before_head;
using fixtures::reply;
using std::chrono::milliseconds;

// Debug level for the tessaly::client target only; the parse result is dereferenced, so this
// filter text must parse.
plv::log::Filter client_debug() { return *plv::log::Filter::parse("tessaly::client=debug"); }

// The timestamp is fixed at the epoch, which lets captured lines compare exactly.
std::string retry_line(const std::string& url, int attempt) {
  return "1970-01-01T00:00:00.000000Z DEBUG tessaly::client: retrying GET url=\"" + url +
         "\" attempt=" + std::to_string(attempt) + "\n";
}

// Attempts count from 1, so a call that made three requests logs attempts 1 and 2.
std::vector<std::string> retry_lines(const std::string& url, int count) {
  std::vector<std::string> lines;
  for (int attempt = 1; attempt <= count; ++attempt) lines.push_back(retry_line(url, attempt));
  return lines;
}

class RetryTest : public TrackerTest {
 protected:
  // get_with_retry takes a full URL, where the helpers in requests.h take a path.
  Expected<std::string> get(const std::string& url) { return run(get_with_retry(*client_, url)); }

  // Built with the fixture, so every retry line a test produces lands in log_.
  plv::log::ScopedCapture log_{client_debug()};
};

TEST_F(RetryTest, ThreeServerErrorsGiveTheThirdOneAfterBothWaits) {
  const std::string url = tracker_.url("/api/x");
  tracker_.script("GET", "/api/x",
                  {reply(503, "busy 1"), reply(503, "busy 2"), reply(503, "busy 3")});
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  // After three 503s the last one, "busy 3", is returned.
  EXPECT_EQ(result.error().to_string(), "HTTP 503 from " + url + ": busy 3");

  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 3u);
  // The first wait is at least 200 ms and the second at least 800 ms.
  EXPECT_GE(requests[1].arrival - requests[0].arrival, milliseconds(200));
  EXPECT_GE(requests[2].arrival - requests[1].arrival, milliseconds(800));
  EXPECT_EQ(log_.lines(), retry_lines(url, 2));
}

TEST_F(RetryTest, ServerErrorThenNotFoundEndsAtTheNotFound) {
  const std::string url = tracker_.url("/api/x");
  // A 404 is not retried, so the call stops at the second request.
  tracker_.script("GET", "/api/x", {reply(503, "busy"), reply(404, "no such thing")});
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(), "HTTP 404 from " + url + ": no such thing");
  EXPECT_EQ(tracker_.requests().size(), 2u);
  EXPECT_EQ(log_.lines(), retry_lines(url, 1));
}

// The 503 closes its connection, so that the next attempt meets the fault on a fresh connection
// (libcurl itself retries a reused one that closes without answering).
TEST_F(RetryTest, ServerErrorThenNoResponseThenSuccessGivesTheBody) {
  const std::string url = tracker_.url("/api/x");
  // closing() makes the 503 end its connection.
  tracker_.script("GET", "/api/x",
                  {reply(503).closing(), closed_before_head(), reply(200, R"({"id":"1"})")});
  const auto result = get(url);
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  EXPECT_EQ(*result, R"({"id":"1"})");
  EXPECT_EQ(tracker_.requests().size(), 3u);
  EXPECT_EQ(log_.lines(), retry_lines(url, 2));
}

TEST_F(RetryTest, ServerErrorThenTwoNoResponsesGivesTheLastSendFailure) {
  const std::string url = tracker_.url("/api/x");
  // Three requests in all, the 503 and two unanswered attempts, and the last failure is the one
  // reported.
  tracker_.script("GET", "/api/x", {reply(503).closing(), closed_before_head()});
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "transport error to " + url + ": error sending request for url (" + url + ")");
  EXPECT_EQ(tracker_.requests().size(), 3u);
}

TEST_F(RetryTest, RefusedConnectionIsTriedThreeTimesAndNamesTheUrlTwice) {
  // A port that refuses connections, so no request reaches any tracker.
  const fixtures::RefusingPort port;
  const std::string url = port.url("/api/users/me?fields=id");
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "transport error to " + url + ": error sending request for url (" + url + ")");
  EXPECT_EQ(log_.lines(), retry_lines(url, 2));
}

TEST_F(RetryTest, OnlyServerErrorsAreRetried) {
  struct StatusCase {
    std::uint16_t status;
    std::size_t requests;
  };
  constexpr StatusCase CASES[] = {
      {302, 1}, {400, 1}, {401, 1}, {403, 1}, {404, 1},
      {429, 1}, {499, 1}, {500, 3}, {599, 3}, {600, 1},
  };
  for (const StatusCase& c : CASES) {
    SCOPED_TRACE(c.status);
    const std::string target = "/api/status/" + std::to_string(c.status);
    tracker_.script("GET", target, {reply(c.status, "why")});
    const auto result = get(tracker_.url(target));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(),
              "HTTP " + std::to_string(c.status) + " from " + tracker_.url(target) + ": why");
    // take_requests empties the record, so each case counts only its own requests.
    EXPECT_EQ(tracker_.take_requests().size(), c.requests);
  }
}

TEST_F(RetryTest, SuccessBodyThatBreaksOffIsNotRetried) {
  const std::string url = tracker_.url("/api/x");
  // The second reply is never served, because a 2xx body that breaks off is not retried.
  tracker_.script("GET", "/api/x", {reply(200, "[1,2").cut_short(), reply(200, "[]")});
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "transport error to " + url + ": error decoding response body");
  EXPECT_EQ(tracker_.requests().size(), 1u);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(RetryTest, ErrorBodyThatBreaksOffLeavesTheStatusWithAnEmptyBody) {
  const std::string url = tracker_.url("/api/x");
  // The 404 status survives although its body broke off, and a 404 is not retried.
  tracker_.script("GET", "/api/x", {reply(404, "half").cut_short()});
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(), "HTTP 404 from " + url + ": ");
  EXPECT_EQ(tracker_.requests().size(), 1u);
}

TEST_F(RetryTest, TokenWithLineFeedFailsEveryAttemptBeforeSending) {
  client_ = client_with("perm:abc\ndef");
  const std::string url = tracker_.url("/api/x");
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(), "transport error to " + url + ": builder error");
  // The builder error comes before sending yet is still retried: two retry lines, three failed
  // attempts, and none reach the tracker.
  EXPECT_EQ(log_.lines(), retry_lines(url, 2));
  EXPECT_TRUE(tracker_.requests().empty());
}

TEST_F(RetryTest, DeadlineBeforeTheHeadIsRetried) {
  // A 300 ms timeout against a reply held back 3 s.
  client_ = client_with("secret", milliseconds(300));
  const std::string url = tracker_.url("/api/slow");
  tracker_.script("GET", "/api/slow", {reply(200, "[]").after(std::chrono::seconds(3))});
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "transport error to " + url + ": error sending request for url (" + url + ")");
  // All three timed-out attempts reached the tracker before the call gave up.
  EXPECT_TRUE(tracker_.wait_for_requests(3));
  EXPECT_EQ(log_.lines(), retry_lines(url, 2));
}

TEST_F(RetryTest, DeadlineWhileTheBodyIsReadIsNotRetried) {
  client_ = client_with("secret", milliseconds(300));
  const std::string url = tracker_.url("/api/slow");
  // The head comes at once and the body 3 s later, so the timeout strikes while the body is being
  // read.
  tracker_.script("GET", "/api/slow", {reply(200, "[]").body_after(std::chrono::seconds(3))});
  const auto result = get(url);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(),
            "transport error to " + url + ": error decoding response body");
  // One request, because a timeout after the head is not retried.
  EXPECT_EQ(tracker_.requests().size(), 1u);
}

}  // namespace
}  // namespace tessaly::client
