// Tool calls of the built server against the fake tracker: responses in the order requests
// complete, a cancellation that does not interrupt, the drain at the end of input and its limit,
// and a signal that abandons a running call.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Every tracker request in this file is answered with this user; its null email must still decode.
constexpr const char* ME =
    R"({"id":"1-1","login":"me","fullName":"Me","email":null,"banned":false})";
// The tail of a request after its id, joined on by request().
constexpr const char* CURRENT_USER_CALL =
    R"(,"method":"tools/call","params":{"name":"get_current_user","arguments":{}}})";
// A call that fails its argument check at once, without a tracker request.
constexpr const char* FAST_CALL =
    R"(,"method":"tools/call","params":{"name":"get_issue","arguments":{}}})";

// `rest` must start with the comma that follows the id.
std::string request(int id, const char* rest) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + rest;
}

// Only the opening and the closing of the line are checked, so any successful text result passes;
// an absent line fails.
bool is_tool_result(const std::optional<std::string>& line, int id) {
  if (!line) return false;
  const std::string opening =
      R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{"content":[{"type":"text",)";
  return line->starts_with(opening) && line->ends_with(R"("}],"isError":false}})");
}

// The exact reply to FAST_CALL, whose empty arguments lack the required "issue_id".
std::string fast_answer(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"error":{"code":-32602,"message":"failed to deserialize parameters: missing field )"
         R"(`issue_id`"}})";
}

class TrackerCalls : public ::testing::Test {
 protected:
  // Each test must call this first. It makes the tracker answer every request with ME after
  // `tracker_delay`. An empty `log_filter` keeps the log off.
  void start(std::chrono::milliseconds tracker_delay, const char* log_filter = "") {
    tracker_.answer_always(fixtures::reply(200, ME).after(tracker_delay));
    server_ = start_plovane(
        Launch{}.with("YOUTRACK_BASE_URL", tracker_.base_url()).with("PLV_LOG", log_filter));
    ASSERT_TRUE(complete_handshake(*server_));
  }

  fixtures::FakeTracker tracker_;
  std::unique_ptr<ChildProcess> server_;
};

TEST_F(TrackerCalls, ASlowCallIsAnsweredAfterAFastOneSentAfterIt) {
  start(800ms);
  server_->send_line(request(1, CURRENT_USER_CALL));
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  server_->send_line(request(2, FAST_CALL));
  // The argument error is answered while call 1 still waits 800 ms on the tracker.
  EXPECT_EQ(server_->out().read_line(PROMPTLY), fast_answer(2));
  EXPECT_TRUE(is_tool_result(server_->out().read_line(PROMPTLY), 1));
  server_->close_input();
  EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
}

TEST_F(TrackerCalls, ACancelledCallRunsToItsEndAndIsAnswered) {
  start(400ms);
  server_->send_line(request(3, CURRENT_USER_CALL));
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  // The extra "reason" member does not change the outcome: call 3 is still answered in full.
  server_->send_line(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":3,"reason":"x"}})");
  EXPECT_TRUE(is_tool_result(server_->out().read_line(PROMPTLY), 3));
  server_->close_input();
  EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
}

TEST_F(TrackerCalls, EndOfInputStillDeliversARunningCall) {
  start(500ms);
  server_->send_line(request(4, CURRENT_USER_CALL));
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  server_->close_input();
  EXPECT_TRUE(is_tool_result(server_->out().read_line(PROMPTLY), 4));
  EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
  // After the one result the output ends, with no further line.
  EXPECT_EQ(server_->out().read_to_end(PROMPTLY), "");
}

TEST_F(TrackerCalls, EndOfInputWaitsForARunningCallOnlyFiveSeconds) {
  // The tracker answers within the client's time-out, but after the drain has given up.
  start(8000ms);
  server_->send_line(request(6, CURRENT_USER_CALL));
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  server_->close_input();
  // The server exits with status 0 within PROMPTLY while the tracker is still delaying its reply,
  // and writes no result for call 6.
  EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server_->out().read_to_end(PROMPTLY), "");
}

TEST_F(TrackerCalls, ASignalAbandonsARunningCall) {
  // The "plovane=info" filter turns the log on so that the shutdown message can be checked on
  // standard error.
  start(5000ms, "plovane=info");
  server_->send_line(request(5, CURRENT_USER_CALL));
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  server_->send_signal(SIGTERM);
  EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
  // The running call is abandoned: nothing is written for id 5.
  EXPECT_EQ(server_->out().read_to_end(PROMPTLY), "");
  const std::string log = server_->err().read_to_end(PROMPTLY);
  EXPECT_NE(log.find(" INFO plovane: received shutdown signal, exiting\n"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace e2e
