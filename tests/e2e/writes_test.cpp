// Writing tools of the built server behind a tracker that closes each connection after its
// answer without saying so: every change is made exactly once and reported done.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

constexpr const char* COMMENTS = "/api/issues/P-1/comments?fields=id,text";

std::string add_comment_line(std::size_t id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"add_comment","arguments":)"
         R"({"issue_id":"P-1","text":"note )" +
         std::to_string(id) + R"("}}})";
}

std::string done_line(std::size_t id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"result":{"content":[{"type":"text","text":"{\n  \"ok\": true,\n  \"issue_id\": )"
         R"(\"P-1\"\n}"}],"isError":false}})";
}

// The tracker lingers a little before it closes, as a busy proxy does, so that the next call
// comes while the connection still looks alive.
TEST(WritesEndToEnd, EveryCommentArrivesOnceBehindATrackerThatClosesUnannounced) {
  constexpr std::size_t CALLS = 200;
  fixtures::FakeTracker tracker;
  tracker.script("POST", COMMENTS,
                 {fixtures::reply(200, R"({"id":"4-1","text":"note"})")
                      .closing_unannounced(std::chrono::milliseconds(20))});
  auto server =
      start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()).with("PLV_LOG", ""));
  ASSERT_TRUE(complete_handshake(*server));
  std::size_t done = 0;
  for (std::size_t id = 2; id < CALLS + 2; ++id) {
    server->send_line(add_comment_line(id));
    const auto line = server->out().read_line(PROMPTLY);
    ASSERT_TRUE(line) << id;
    if (*line == done_line(id)) {
      ++done;
    } else {
      ADD_FAILURE() << *line;
    }
  }
  EXPECT_EQ(done, CALLS);
  const auto requests = tracker.take_requests();
  ASSERT_EQ(requests.size(), CALLS);
  for (std::size_t i = 0; i < CALLS; ++i) {
    EXPECT_EQ(requests[i].method + " " + requests[i].target, std::string("POST ") + COMMENTS);
    EXPECT_EQ(requests[i].body, R"({"text":"note )" + std::to_string(i + 2) + R"("})");
  }
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server->err().read_to_end(PROMPTLY), "");
}

// A tracker behind an expired single sign-on session answers with a redirect to its login page:
// the comment was not made, and the peer is told so, with nothing sent to the login page.
TEST(WritesEndToEnd, ARedirectedCommentIsReportedNotMade) {
  fixtures::FakeTracker tracker;
  tracker.answer_always(fixtures::reply(200, "<html>Sign in</html>"));
  tracker.script("POST", COMMENTS,
                 {fixtures::reply(302, "<html>Found</html>").with_header("Location", "/login")});
  auto server =
      start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()).with("PLV_LOG", ""));
  ASSERT_TRUE(complete_handshake(*server));
  server->send_line(add_comment_line(2));
  EXPECT_EQ(server->out().read_line(PROMPTLY),
            R"({"jsonrpc":"2.0","id":2,"error":{"code":-32603,"message":"HTTP 302 from )" +
                tracker.url(COMMENTS) + ": redirect not followed (Location: " +
                tracker.url("/login") + R"(): the change was not sent there"}})");
  const auto requests = tracker.take_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method + " " + requests[0].target, std::string("POST ") + COMMENTS);
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

}  // namespace
}  // namespace e2e
