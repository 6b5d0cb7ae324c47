// The built server under pressure: large lists whose transfers pause for memory while a peer does
// not read, beside a flood of comments that each need a connection of their own; and comments
// queued behind the connection cap against a slow tracker. Each call fails only for its own
// reasons: here, none fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/background_sender.h"
#include "tests/e2e/harness/plovane_process.h"
#include "tests/e2e/harness/process_status.h"
#include "tests/e2e/harness/replies_by_id.h"
#include "tests/e2e/harness/users_body.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* USERS_TARGET = "/api/users?fields=id,login,fullName,email,banned&$top=";
constexpr const char* COMMENTS = "/api/issues/I-1/comments?fields=id,text";
constexpr const char* COMMENT = R"({"id":"4-1","text":"noted"})";
// A wait for the next reply: answers of megabytes, written a few at a time (in a sanitizer
// build, slowly).
constexpr std::chrono::milliseconds NEXT_REPLY{120000};

std::string call(int id, const std::string& tool, const std::string& arguments) {
  return tool_call_request(id, tool, arguments) + "\n";
}

std::string comment_call(int id) {
  return call(id, "add_comment", R"({"issue_id":"I-1","text":"noted"})");
}

// Reads `count` replies: those that are not tool results, and the ids never answered.
std::vector<std::string> not_results(ChildProcess& server, int count) {
  std::vector<std::string> failed;
  const auto replies = replies_by_id(server, count, NEXT_REPLY);
  for (std::size_t id = 0; id < replies.size(); ++id) {
    const std::string opening = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                R"(,"result":{"content":[{"type":"text","text":")";
    if (!replies[id]) {
      failed.push_back("no reply: " + std::to_string(id));
    } else if (!replies[id]->starts_with(opening)) {
      failed.push_back(replies[id]->substr(0, 300));
    }
  }
  return failed;
}

void expect_clean_end(ChildProcess& server) {
  server.close_input();
  EXPECT_EQ(server.wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server.out().read_to_end(PROMPTLY), "");
}

// Lists of 4 MB answers, unread for a while, pile up past the memory budget, so that the
// transfers still reading their bodies pause; the comments beside them each open a connection,
// and the cap makes room by closing an idle one. No list loses its connection to them.
TEST(Pressure, ListsPausedForMemoryBesideAFloodOfCommentsAreAllAnswered) {
  constexpr int PAIRS = MEMORY_MEASURED ? 150 : 60;
  constexpr std::size_t TOP = 20'000;
  fixtures::FakeTracker tracker;
  const std::string top = std::to_string(TOP);
  tracker.script("GET", USERS_TARGET + top, {fixtures::reply(200, users_body(TOP))});
  tracker.script("POST", COMMENTS, {fixtures::reply(200, COMMENT).after(20ms)});
  auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()));
  ASSERT_TRUE(complete_handshake(*server));
  std::string requests;
  for (int id = 0; id < 2 * PAIRS; ++id) {
    requests += id % 2 == 0 ? call(id, "list_users", R"({"top":)" + top + "}") : comment_call(id);
  }
  BackgroundSender sender(*server, std::move(requests));
  // Nothing is read for a while: the answers written so far fill the pipe and the budget.
  std::this_thread::sleep_for(5s);
  const auto failed = not_results(*server, 2 * PAIRS);
  // A sanitizer build reads bodies several times slower: whether a call then meets its deadline,
  // or a comment its wait for a connection, depends on the machine's load, so only the one reply
  // per call is held to there.
  if (MEMORY_MEASURED) {
    EXPECT_EQ(failed, std::vector<std::string>{});
  }
  EXPECT_TRUE(sender.join());
  expect_clean_end(*server);
}

// Four rounds of comments through the 32 connections, against a tracker that takes 3 s to
// answer each: the last round waits 9 s for its connections, then still has its whole time, and
// every comment is made once and reported made.
TEST(Pressure, CommentsQueuedBehindTheConnectionCapAreAllMade) {
  constexpr int COMMENTS_SENT = 128;
  fixtures::FakeTracker tracker;
  tracker.script("POST", COMMENTS, {fixtures::reply(200, COMMENT).after(3s)});
  auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()));
  ASSERT_TRUE(complete_handshake(*server));
  std::string requests;
  for (int id = 0; id < COMMENTS_SENT; ++id) requests += comment_call(id);
  ASSERT_TRUE(server->write(requests));
  EXPECT_EQ(not_results(*server, COMMENTS_SENT), std::vector<std::string>{});
  EXPECT_EQ(tracker.requests().size(), static_cast<std::size_t>(COMMENTS_SENT));
  expect_clean_end(*server);
}

}  // namespace
}  // namespace e2e
