// The built server started without some of its standard descriptors, and ended by every signal
// that ends a process: whatever it was given stays as it was given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/e2e/harness/plovane_process.h"

namespace e2e {
namespace {

constexpr const char* PING = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
constexpr const char* PONG = R"({"jsonrpc":"2.0","id":2,"result":{}})";
constexpr const char* START_LINE =
    R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z  INFO plovane: starting plovane on stdio )"
    R"(instance=http://127\.0\.0\.1:1\n)";

// A closed standard input is an input that ends at once: the handshake finds no initialize. A
// closed standard output or error swallows what is written there, and nothing else lands on
// the other one.
TEST(StandardDescriptors, AClosedOneIsNullAndNoOtherDescriptorTakesItsNumber) {
  struct ClosedCase {
    int closed;
    std::string error_pattern;  // all of standard error
    const char* output;         // all of standard output after the handshake's reply
  };
  const ClosedCase cases[] = {
      {0, std::string(START_LINE) + "Error: connection closed: initialize request\n", ""},
      {1, START_LINE, ""},
      {2, "", "{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closed);
    Launch launch;
    launch.standard.closed[static_cast<std::size_t>(c.closed)] = true;
    auto server = start_plovane(launch);
    ASSERT_TRUE(server->started());
    if (c.closed == 0) {
      EXPECT_EQ(server->wait(PROMPTLY), exited_with(1));
    } else {
      ASSERT_TRUE(server->send_line(initialize_request()));
      if (c.closed == 2) {
        EXPECT_EQ(server->out().read_line(PROMPTLY), initialize_response());
      }
      ASSERT_TRUE(server->send_line(PING));
      server->close_input();
      EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
    }
    EXPECT_EQ(server->out().read_to_end(PROMPTLY), c.output);
    const std::string log = server->err().read_to_end(PROMPTLY);
    EXPECT_TRUE(std::regex_match(log, std::regex(c.error_pattern))) << log;
  }
}

// Every signal whose default action ends a process, and the one no handler sees.
const int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,  SIGABRT,  SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,  SIGXFSZ,
                              SIGPWR,  SIGIO,   SIGSYS,    SIGRTMIN, SIGRTMAX, SIGKILL};

bool ends_the_service(int number) { return number == SIGINT || number == SIGTERM; }

// Pipes: the server reads and writes through descriptions of its own, so the ones it shares
// with whoever started it never change, not even when nothing can run on the way out.
// Sockets, which cannot be opened again: their modes are handed back by every signal that lets
// a handler run first.
TEST(StandardDescriptors, NoEndingSignalLeavesTheSharedDescriptionsChanged) {
  for (const bool sockets : {false, true}) {
    for (const int number : ENDING_SIGNALS) {
      if (sockets && number == SIGKILL) continue;
      SCOPED_TRACE(std::string(sockets ? "sockets, " : "pipes, ") + strsignal(number));
      Launch launch;
      launch.keep_standard_ends = true;
      launch.standard.sockets = sockets;
      auto server = start_plovane(launch.with("PLV_LOG", ""));
      const StandardFlags at_start = server->standard_flags_at_start();
      ASSERT_EQ(at_start.input & O_NONBLOCK, 0);
      ASSERT_TRUE(complete_handshake(*server));
      ASSERT_TRUE(server->send_line(PING));
      ASSERT_EQ(server->out().read_line(PROMPTLY), PONG);
      if (sockets) {
        ASSERT_TRUE(input_became_non_blocking(*server));
        EXPECT_NE(server->standard_flags().output & O_NONBLOCK, 0);
      } else {
        EXPECT_EQ(server->standard_flags(), at_start);
      }
      server->send_signal(number);
      EXPECT_EQ(server->wait(PROMPTLY),
                ends_the_service(number) ? exited_with(0) : killed_by(number));
      EXPECT_EQ(server->standard_flags(), at_start);
    }
  }
}

}  // namespace
}  // namespace e2e
