// The built server against a peer that stops reading its standard output without closing it:
// a signal still ends it at once, and so does the end of input after a short flush; a peer that
// is only slow to read still gets every answer.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <string>

#include "tests/e2e/harness/plovane_process.h"

namespace e2e {
namespace {

// Each answer is several kilobytes: a few dozen of them fill any pipe, while the requests
// themselves fit in the input pipe, so that sending them never waits on the server.
constexpr int TOOL_LISTS = 60;
constexpr int PINGS = 400;

std::string tools_list(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/list"})";
}

std::string ping(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})";
}

// Sends requests whose answers come to far more than the pipe back to the test holds.
[[nodiscard]] bool flood(ChildProcess& server) {
  for (int id = 100; id < 100 + TOOL_LISTS; ++id) {
    if (!server.send_line(tools_list(id))) return false;
  }
  for (int id = 1000; id < 1000 + PINGS; ++id) {
    if (!server.send_line(ping(id))) return false;
  }
  return true;
}

// Waits for a standard error line holding `text`; the lines read on the way are appended to log.
bool saw_on_stderr(ChildProcess& server, const std::string& text, std::string& log) {
  const auto deadline = std::chrono::steady_clock::now() + PROMPTLY;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const auto line = server.err().read_line(left);
    if (!line) return false;
    log += *line + "\n";
    if (line->find(text) != std::string::npos) return true;
  }
}

TEST(StalledOutput, ASignalStillEndsTheServerAtOnce) {
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    auto server = start_plovane(Launch{}.with("PLV_LOG", "plovane=info,plv::mcp=debug"));
    ASSERT_TRUE(complete_handshake(*server));
    ASSERT_TRUE(flood(*server));
    // Lines are taken in order: once this notification shows, every request before it has been
    // read and its task started, and the answers are piling up behind the full pipe.
    server->send_line(
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"last"}})");
    std::string log;
    ASSERT_TRUE(saw_on_stderr(*server, "request cancelled by the peer id=\"last\"", log)) << log;
    server->send_signal(number);
    EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
    log += server->err().read_to_end(PROMPTLY);
    EXPECT_NE(log.find(" INFO plovane: received shutdown signal, exiting\n"), std::string::npos)
        << log;
  }
}

TEST(StalledOutput, EndOfInputEndsTheServerAfterABoundedFlush) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", "plv::mcp=warn"));
  ASSERT_TRUE(complete_handshake(*server));
  ASSERT_TRUE(flood(*server));
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
  const std::string log = server->err().read_to_end(PROMPTLY);
  EXPECT_NE(log.find(" WARN plv::mcp: standard output is not taking responses; dropping the rest"),
            std::string::npos)
      << log;
}

TEST(SlowOutput, EveryAnswerQueuedAtTheEndOfInputIsStillWritten) {
  auto server = start_plovane(Launch{}.with("PLV_LOG", "plv::mcp=debug"));
  ASSERT_TRUE(complete_handshake(*server));
  ASSERT_TRUE(flood(*server));
  server->close_input();
  // Read only once the server has seen the end of its input: the answers then wait behind the
  // full pipe, and it writes them all, each a whole line, before it exits. They come in the
  // order in which their requests completed.
  std::string log;
  ASSERT_TRUE(saw_on_stderr(*server, " DEBUG plv::mcp: input closed", log)) << log;
  std::set<int> ids;
  for (int i = 0; i < TOOL_LISTS + PINGS; ++i) {
    const auto line = server->out().read_line(PROMPTLY);
    ASSERT_TRUE(line.has_value()) << i;
    const std::string prefix = R"({"jsonrpc":"2.0","id":)";
    ASSERT_TRUE(line->starts_with(prefix)) << *line;
    const int id = std::stoi(line->substr(prefix.size()));
    const std::string head = prefix + std::to_string(id) + R"(,"result":)";
    if (id < 1000) {
      EXPECT_TRUE(line->starts_with(head + R"({"tools":[)") && line->ends_with("]}}")) << *line;
    } else {
      EXPECT_EQ(*line, head + "{}}");
    }
    EXPECT_TRUE(ids.insert(id).second) << id;
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(TOOL_LISTS + PINGS));
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server->out().read_to_end(PROMPTLY), "");
}

}  // namespace
}  // namespace e2e
