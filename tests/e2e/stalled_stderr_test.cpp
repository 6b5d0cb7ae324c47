// The built server with a standard error that nobody reads: on a pipe of its own, or on the pipe
// of standard output ("2>&1", whose description the event loop has made non-blocking). Calls are
// still answered while log lines pile up, the lines that did not fit are counted once standard
// error is read again, and a signal or the end of input still ends the process.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/background_sender.h"
#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Calls whose log lines (two retries each, every one with the long URL) come to several times
// what the log keeps waiting, and then calls enough to fill the pipes again before the end,
// after requests whose answers (several kilobytes each) fill any pipe by themselves.
constexpr int FIRST_CALLS = 2000;
constexpr int LAST_CALLS = 300;
constexpr int TOOL_LISTS = 60;
constexpr int TOOL_LIST_IDS = 100000;
// A GET that meets a 5xx is tried three times.
constexpr std::size_t ATTEMPTS = 3;
constexpr std::size_t ISSUE_ID_BYTES = 1500;
// A wait for the next line or for the tracker: hundreds of calls may be waiting out their
// retries at once, which in a sanitizer build takes a while.
constexpr std::chrono::milliseconds NEXT_EVENT{60000};
// With nothing read, the end takes the output's bounded wait for a peer that takes nothing (after
// the drain, at the end of input) and the log's last bounded write: seconds, far less than this.
constexpr std::chrono::milliseconds UNREAD_END{60000};
// Bounds every loop that reads lines: far more than the calls and their log lines come to.
constexpr int MAX_LINES = 1'000'000;

enum class Ending : std::uint8_t { Sigterm, Sigint, EndOfInput };

struct StalledCase {
  const char* name;
  ErrorStream error_stream;
  const char* filter;
  // The log lines of the first calls overflow what the log keeps: their number must show.
  bool lines_dropped;
  Ending ending;
};

constexpr StalledCase STALLED_CASES[] = {
    {"SharedInfoSigterm", ErrorStream::SharedWithOutput, "info", false, Ending::Sigterm},
    {"SharedInfoEndOfInput", ErrorStream::SharedWithOutput, "info", false, Ending::EndOfInput},
    {"OwnPipeDebugSigterm", ErrorStream::OwnPipe, "debug", true, Ending::Sigterm},
    {"SharedDebugSigint", ErrorStream::SharedWithOutput, "debug", true, Ending::Sigint},
};

// Names the row in the test report.
void PrintTo(const StalledCase& c, std::ostream* out) { *out << c.name; }

const std::string REPLY_PREFIX = R"({"jsonrpc":"2.0","id":)";
// The dropped-lines event after its time stamp.
const std::string DROPPED_LINES =
    "  WARN plv::log: log lines dropped while standard error was not taking them count=";
constexpr std::size_t TIME_STAMP = sizeof "1970-01-01T00:00:00.000000Z" - 1;

std::string get_issue_calls(int first, int count) {
  const std::string issue_id(ISSUE_ID_BYTES, 'A');
  std::string requests;
  for (int id = first; id < first + count; ++id) {
    requests += REPLY_PREFIX + std::to_string(id) +
                R"(,"method":"tools/call","params":{"name":"get_issue","arguments":{"issue_id":")" +
                issue_id + "\"}}}\n";
  }
  return requests;
}

std::string tools_lists() {
  std::string requests;
  for (int id = TOOL_LIST_IDS; id < TOOL_LIST_IDS + TOOL_LISTS; ++id) {
    requests += REPLY_PREFIX + std::to_string(id) + R"(,"method":"tools/list"})" + "\n";
  }
  return requests;
}

// A whole log line: "2024-05-01T12:34:56.123456Z  INFO target: message".
bool is_log_line(const std::string& line) {
  if (line.size() <= TIME_STAMP + 7 || line[4] != '-' || line[10] != 'T' ||
      line[TIME_STAMP - 1] != 'Z' || line[TIME_STAMP] != ' ') {
    return false;
  }
  static const std::set<std::string> LEVELS = {"TRACE", "DEBUG", " INFO", " WARN", "ERROR"};
  return LEVELS.contains(line.substr(TIME_STAMP + 1, 5)) && line[TIME_STAMP + 6] == ' ' &&
         line.find(": ", TIME_STAMP + 7) != std::string::npos;
}

// The id of a reply line; nothing for any other line.
std::optional<int> reply_id(const std::string& line) {
  if (!line.starts_with(REPLY_PREFIX)) return std::nullopt;
  return std::stoi(line.substr(REPLY_PREFIX.size()));
}

// The count of the dropped-lines event that `line` holds from `at` on; nothing when it does not.
std::optional<std::uint64_t> dropped_count(const std::string& line, std::size_t at) {
  if (line.compare(at, DROPPED_LINES.size(), DROPPED_LINES) != 0) return std::nullopt;
  return std::stoull(line.substr(at + DROPPED_LINES.size()));
}

// Where a whole log line begins inside `line`, from `from` on; npos when none does.
std::size_t log_line_start(const std::string& line, std::size_t from) {
  for (std::size_t at = line.find('-', from); at != std::string::npos;
       at = line.find('-', at + 1)) {
    if (at >= 4 && is_log_line(line.substr(at - 4))) return at - 4;
  }
  return std::string::npos;
}

// What one stream of the server carried, line by line: replies, log lines and the counts of
// dropped lines. On a pipe of its own every log line is whole. On the pipe it shares with
// standard output a log line still comes whole, but it may land inside a long reply that the
// pipe took in pieces: the log line then ends the line that the reply began, and the reply goes
// on in the next one. Such a log line is cut out, and the reply's pieces joined again.
class Seen {
 public:
  explicit Seen(bool log_lines_whole) : log_lines_whole_(log_lines_whole) {}

  void take(const std::string& line) {
    if (log_lines_whole_) {
      if (count_reply(line)) return;
      EXPECT_TRUE(is_log_line(line)) << line.substr(0, 200);
      add(dropped_count(line, TIME_STAMP));
      return;
    }
    const std::size_t log_at = is_log_line(line) ? 0 : log_line_start(line, 1);
    if (log_at == std::string::npos) {
      (void)count_reply(reply_piece_ + line);
      reply_piece_.clear();
      return;
    }
    reply_piece_ += line.substr(0, log_at);
    add(dropped_count(line, log_at + TIME_STAMP));
  }

  [[nodiscard]] std::size_t replies() const { return replies_.size(); }
  [[nodiscard]] bool count_seen() const { return count_seen_; }

 private:
  bool count_reply(const std::string& line) {
    const auto id = reply_id(line);
    if (!id) return false;
    EXPECT_TRUE(replies_.insert(*id).second) << "answered twice: " << *id;
    return true;
  }

  void add(std::optional<std::uint64_t> count) {
    if (!count) return;
    EXPECT_GT(*count, 0u);
    count_seen_ = true;
  }

  bool log_lines_whole_;
  std::string reply_piece_;  // the start of a reply that a log line cut into
  std::set<int> replies_;
  bool count_seen_ = false;
};

// Sends initialize and reads lines until its response; log lines may come first on a shared pipe.
bool complete_handshake_past_log_lines(ChildProcess& server) {
  if (!server.send_line(initialize_request())) return false;
  for (int i = 0; i < MAX_LINES; ++i) {
    const auto line = server.out().read_line(PROMPTLY);
    if (!line) return false;
    if (line->starts_with("{")) return *line == initialize_response();
    if (!is_log_line(*line)) return false;
  }
  return false;
}

// Sends `count` calls from `first` on (after `before`, requests answered at once) while nothing
// of the log is read, and waits until every one of them is done with: on a pipe of its own
// standard output is read meanwhile and must carry every reply; on the shared pipe nothing is
// read, and the tracker must have seen every attempt of every call, which only a server that
// keeps running sends.
void run_calls_unread(ChildProcess& server, fixtures::FakeTracker& tracker, const StalledCase& c,
                      const std::string& before, int before_replies, int first, int count,
                      Seen& seen) {
  (void)tracker.take_requests();
  BackgroundSender sender(server, before + get_issue_calls(first, count));
  if (c.error_stream == ErrorStream::OwnPipe) {
    const int replies = before_replies + count;
    for (int i = 0; i < replies; ++i) {
      const auto line = server.out().read_line(NEXT_EVENT);
      ASSERT_TRUE(line.has_value())
          << "replies with standard error unread: " << i << " of " << replies;
      ASSERT_TRUE(reply_id(*line).has_value()) << line->substr(0, 200);
      seen.take(*line);
    }
    EXPECT_EQ(seen.replies(), static_cast<std::size_t>(replies));
  } else {
    const std::size_t attempts = ATTEMPTS * static_cast<std::size_t>(count);
    ASSERT_TRUE(tracker.wait_for_requests(attempts, NEXT_EVENT))
        << "tracker requests with the pipe unread: " << tracker.requests().size() << " of "
        << attempts;
  }
  EXPECT_TRUE(sender.join());
}

class StalledStandardError : public testing::TestWithParam<StalledCase> {};

TEST_P(StalledStandardError, CallsAreAnsweredAndTheProcessStillEnds) {
  const StalledCase& c = GetParam();
  fixtures::FakeTracker tracker;
  tracker.answer_always(fixtures::reply(500, "tracker failure"));
  auto server = start_plovane(Launch{}
                                  .with("YOUTRACK_BASE_URL", tracker.base_url())
                                  .with("PLV_LOG", c.filter)
                                  .errors_to(c.error_stream));
  ASSERT_TRUE(complete_handshake_past_log_lines(*server));

  const bool own_pipe = c.error_stream == ErrorStream::OwnPipe;
  if (c.lines_dropped) {
    Seen seen(own_pipe);
    ASSERT_NO_FATAL_FAILURE(run_calls_unread(*server, tracker, c, "", 0, 0, FIRST_CALLS, seen));
    // Read again, the log catches up and says how many lines it could not keep; on the shared
    // pipe the replies come too, every line whole.
    for (int i = 0; i < MAX_LINES; ++i) {
      if (seen.count_seen() && seen.replies() == FIRST_CALLS) break;
      const auto line = (own_pipe ? server->err() : server->out()).read_line(NEXT_EVENT);
      ASSERT_TRUE(line.has_value())
          << "replies: " << seen.replies() << ", dropped lines counted: " << seen.count_seen();
      seen.take(*line);
    }
    EXPECT_EQ(seen.replies(), static_cast<std::size_t>(FIRST_CALLS));
    EXPECT_TRUE(seen.count_seen());
  }

  // The pipes fill up again, and the end comes while nothing reads them.
  Seen last(own_pipe);
  ASSERT_NO_FATAL_FAILURE(run_calls_unread(*server, tracker, c, tools_lists(), TOOL_LISTS,
                                           FIRST_CALLS, LAST_CALLS, last));
  switch (c.ending) {
    case Ending::Sigterm: server->send_signal(SIGTERM); break;
    case Ending::Sigint: server->send_signal(SIGINT); break;
    case Ending::EndOfInput: server->close_input(); break;
  }
  EXPECT_EQ(server->wait(UNREAD_END), exited_with(0));
  if (own_pipe) {
    // What standard error got before the end is whole lines.
    const std::string rest = server->err().read_to_end(PROMPTLY);
    std::size_t start = 0;
    for (int i = 0; i < MAX_LINES && start < rest.size(); ++i) {
      const auto end = rest.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "a cut line at the end";
      last.take(rest.substr(start, end - start));
      start = end + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, StalledStandardError, testing::ValuesIn(STALLED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A fatal stop goes through the log's writer too: its report still comes whole, before the
// abort, on a pipe of its own and on the one shared with standard output.
TEST(FatalStop, ItsReportIsWrittenBeforeTheAbort) {
  for (const ErrorStream stream : {ErrorStream::OwnPipe, ErrorStream::SharedWithOutput}) {
    SCOPED_TRACE(stream == ErrorStream::OwnPipe ? "own pipe" : "shared with output");
    Launch launch;
    launch.arguments = {"\xFF"};
    auto server = start_plovane(launch.errors_to(stream));
    EXPECT_EQ(server->wait(PROMPTLY), killed_by(SIGABRT));
    const std::string report =
        (stream == ErrorStream::OwnPipe ? server->err() : server->out()).read_to_end(PROMPTLY);
    EXPECT_TRUE(report.starts_with("plovane: fatal error at ")) << report;
    EXPECT_TRUE(report.ends_with(":\ncommand-line argument is not valid unicode: \"\\xFF\"\n"))
        << report;
  }
}

}  // namespace
}  // namespace e2e
