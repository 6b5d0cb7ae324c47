/*
 * Drives Client exchanges against a FakeTracker through ExchangeTest's exchange helper. Each test
 * scripts replies by method and target, makes one or more exchanges, and then checks both the
 * Outcome and the raw requests the tracker recorded: the head text, single headers, the body and
 * the connection number. Together they pin down the exact request heads, token bytes, non-2xx
 * answers, connection reuse, libcurl's retry on a closed reused connection, and destroying the
 * client mid-exchange.
 */
#include "platform/http/client.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/fixtures/fake_tracker.h"
#include "tests/platform/http/exchange.h"

namespace plv::http {
namespace {

// The expected Host value is the literal loopback address with the tracker's port, ending in CRLF,
// so heads can be compared as whole strings.
std::string host_line(const fixtures::FakeTracker& tracker) {
  return "Host: 127.0.0.1:" + std::to_string(tracker.port()) + "\r\n";
}

TEST_F(ExchangeTest, GetSendsOnlyItsTwoHeaders) {
  tracker_.script("GET", "/api/users?fields=id,login&$top=100", {fixtures::reply(200, "[]")});
  const Outcome outcome = exchange(get("/api/users?fields=id,login&$top=100", "perm:abc.def=="));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  EXPECT_EQ(outcome->status, 200);
  EXPECT_EQ(outcome->body, "[]");

  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The whole head is compared, so any header beyond Host, Authorization and Accept, or any change
  // in their order, fails the test.
  EXPECT_EQ(requests[0].head, "GET /api/users?fields=id,login&$top=100 HTTP/1.1\r\n" +
                                  host_line(tracker_) +
                                  "Authorization: Bearer perm:abc.def==\r\n"
                                  "Accept: application/json\r\n"
                                  "\r\n");
}

TEST_F(ExchangeTest, PostSendsItsBodyWithContentTypeAndLength) {
  tracker_.script("POST", "/api/issues", {fixtures::reply(200, "{}")});
  const std::string body = R"({"summary":"x"})";
  const Outcome outcome = exchange(request(Method::Post, tracker_.url("/api/issues"), "t", body));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;

  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // 15 is the byte length of {"summary":"x"}.
  EXPECT_EQ(requests[0].head, "POST /api/issues HTTP/1.1\r\n" + host_line(tracker_) +
                                  "Authorization: Bearer t\r\n"
                                  "Accept: application/json\r\n"
                                  "Content-Type: application/json\r\n"
                                  "Content-Length: 15\r\n"
                                  "\r\n");
  EXPECT_EQ(requests[0].body, body);
}

// Large bodies would otherwise make libcurl ask for "100-continue" and wait for it.
TEST_F(ExchangeTest, LargePostGoesWithoutExpectOrChunking) {
  tracker_.script("POST", "/api/articles", {fixtures::reply(200)});
  // 3 << 20 is 3,145,728 bytes.
  const std::string body(3 << 20, 'x');
  const Outcome outcome = exchange(request(Method::Post, tracker_.url("/api/articles"), "t", body));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;

  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // header returns null for a header the request did not carry.
  EXPECT_EQ(requests[0].header("Expect"), nullptr);
  EXPECT_EQ(requests[0].header("Transfer-Encoding"), nullptr);
  ASSERT_NE(requests[0].header("Content-Length"), nullptr);
  EXPECT_EQ(*requests[0].header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(requests[0].body, body);
}

TEST_F(ExchangeTest, DeleteSendsNoBody) {
  tracker_.script("DELETE", "/api/issues/PROJ-1", {fixtures::reply(200)});
  const Outcome outcome = exchange(request(Method::Delete, tracker_.url("/api/issues/PROJ-1")));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().description;

  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].head, "DELETE /api/issues/PROJ-1 HTTP/1.1\r\n" + host_line(tracker_) +
                                  "Authorization: Bearer t\r\n"
                                  "Accept: application/json\r\n"
                                  "\r\n");
  // A body-less DELETE carries neither Content-Length nor Content-Type in its head.
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(ExchangeTest, TokenGoesByteForByteTabAndEmptyIncluded) {
  struct TokenCase {
    const char* token;
    const char* line;
  };
  // An empty token still yields "Bearer " with its trailing space, a tab passes unescaped, and
  // non-ASCII bytes pass unchanged.
  constexpr TokenCase CASES[] = {
      {"", "Authorization: Bearer \r\n"},
      {"a\tb", "Authorization: Bearer a\tb\r\n"},
      {"perm:\xC3\xA9", "Authorization: Bearer perm:\xC3\xA9\r\n"},
  };
  tracker_.answer_always(fixtures::reply(200));
  for (const TokenCase& c : CASES) {
    SCOPED_TRACE(c.token);
    const Outcome outcome = exchange(get("/api/x", c.token));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
    // take_requests leaves nothing behind, so each iteration finds exactly its own one request.
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].head.find(c.line), std::string::npos) << requests[0].head;
  }
}

TEST_F(ExchangeTest, AnyStatusIsAResponseWithItsWholeBody) {
  // A 404 body of over 200,000 bytes must come back complete, not just its status.
  const std::string page = "<html>" + std::string(200'000, 'p') + "</html>";
  tracker_.script("GET", "/api/missing", {fixtures::reply(404, page)});
  tracker_.script("GET", "/api/busy", {fixtures::reply(503, "busy")});
  tracker_.script("GET", "/api/empty", {fixtures::reply(204)});

  const Outcome missing = exchange(get("/api/missing"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, page);
  const Outcome busy = exchange(get("/api/busy"));
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(busy->body, "busy");
  const Outcome empty = exchange(get("/api/empty"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->status, 204);
  EXPECT_EQ(empty->body, "");
}

TEST_F(ExchangeTest, SequentialExchangesReuseOneConnection) {
  tracker_.answer_always(fixtures::reply(200, "{}"));
  for (int i = 0; i < 5; ++i) {
    const Outcome outcome = exchange(get("/api/x" + std::to_string(i)));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description;
  }
  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 5u);
  // Every request was recorded on connection 1, and the tracker accepted only that one connection.
  for (const auto& request : requests) EXPECT_EQ(request.connection, 1u);
  EXPECT_EQ(tracker_.connections_accepted(), 1u);
}

// libcurl itself sends a request once more, on a fresh connection, when a reused connection
// closes without a byte of answer (the usual race with a server's idle timeout). Tests that
// want a real "no response" must therefore close the connection before it.
TEST_F(ExchangeTest, ReusedConnectionClosedWithoutAnswerIsTriedOnAFreshOne) {
  // The three replies are used in turn for the same target. The second closes before any head, so
  // libcurl's resend receives the third.
  tracker_.script("GET", "/api/x",
                  {fixtures::reply(200, "first"), fixtures::closed_before_head(),
                   fixtures::reply(200, "third")});
  ASSERT_TRUE(exchange(get("/api/x")).has_value());
  const Outcome second = exchange(get("/api/x"));
  ASSERT_TRUE(second.has_value()) << second.error().description;
  EXPECT_EQ(second->body, "third");
  const auto requests = tracker_.requests();
  ASSERT_EQ(requests.size(), 3u);
  // The second request reused the first connection, and the resend went out on a new one.
  EXPECT_EQ(requests[1].connection, requests[0].connection);
  EXPECT_NE(requests[2].connection, requests[1].connection);
}

// At shutdown the client may go while exchanges still wait on the tracker: each ends with the
// failure of a request that got no response instead of hanging or touching freed memory.
TEST_F(ExchangeTest, ClientGoingAwayEndsExchangesInFlight) {
  // The reply is held for 30 seconds, longer than the test waits, so the exchange is still pending
  // when the client goes.
  tracker_.script("GET", "/api/slow", {fixtures::reply(200).after(std::chrono::seconds(30))});
  auto client = make_client(std::chrono::seconds(60));
  ASSERT_NE(client, nullptr);
  // The handler keeps its own copy of the shared_ptr, so the slot it fills stays alive however the
  // handler is run.
  auto outcome = std::make_shared<std::optional<Outcome>>();
  asio::co_spawn(
      io_, client->exchange(get("/api/slow")),
      [outcome](std::exception_ptr, Outcome result) { outcome->emplace(std::move(result)); });
  // The loop runs on its own thread so the main thread can wait for the request to arrive and then
  // drop the client.
  std::thread runner([this] { io_.run_for(std::chrono::seconds(30)); });
  const bool arrived = tracker_.wait_for_requests(1);
  // The runner thread can only be joined once the loop has no work left, or after its 30 seconds.
  client.reset();
  runner.join();
  ASSERT_TRUE(arrived);
  // The completion handler ran, which shows the exchange ended rather than being abandoned.
  ASSERT_TRUE(outcome->has_value());
  ASSERT_FALSE(outcome->value().has_value());
  EXPECT_EQ(outcome->value().error().description,
            "error sending request for url (" + tracker_.url("/api/slow") + ")");
}

}  // namespace
}  // namespace plv::http
