// The built server at the end of a session, against peers that read its standard output slowly,
// pause, stop reading or close it: every answer that reaches the peer is a whole line, a peer
// that keeps reading gets every finished answer however long that takes, and one that has
// stopped reading for good still lets the process end.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <thread>

#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// A generous bound for a server that waits out a peer which has stopped reading: the server
// gives it several seconds without progress, and as long again for a line it has cut.
constexpr std::chrono::milliseconds GIVEN_UP{30000};

// Many answers of several kilobytes, or a few of more than a megabyte each: either way far more
// than the pipe back to the test holds, while the requests fit in the input pipe, so that sending
// them never waits on the server. Or one answer of more than a megabyte, which the pipe cuts,
// and nothing left to do once it is written as far as the pipe takes.
enum class Answers { Many, Large, OneLarge };

constexpr int TOOL_LISTS = 60;
constexpr int PINGS = 400;
constexpr int LARGE_CALLS = 8;
constexpr std::size_t LARGE_NAME_BYTES = 1100 * 1000;

constexpr std::string_view ENVELOPE = R"({"jsonrpc":"2.0","id":)";

std::string request(int id, std::string_view rest) {
  return std::string(ENVELOPE) + std::to_string(id) + std::string(rest);
}

constexpr std::string_view TOOLS_LIST = R"(,"method":"tools/list"})";
constexpr std::string_view PING = R"(,"method":"ping"})";
constexpr std::string_view CURRENT_USER =
    R"(,"method":"tools/call","params":{"name":"get_current_user","arguments":{}}})";

// A server with its fake tracker, and the exact answer line expected for each request sent.
class Session {
 public:
  Session(Answers answers, const char* log_filter, ErrorStream error_stream = ErrorStream::OwnPipe)
      : answers_(answers) {
    tracker_.answer_always(fixtures::reply(200, R"({"id":"1-1","login":"me","fullName":")" +
                                                    std::string(LARGE_NAME_BYTES, 'n') +
                                                    R"(","email":null,"banned":false})"));
    server_ = start_plovane(Launch{}
                                .with("YOUTRACK_BASE_URL", tracker_.base_url())
                                .with("PLV_LOG", log_filter)
                                .errors_to(error_stream));
  }

  [[nodiscard]] ChildProcess& server() { return *server_; }
  [[nodiscard]] std::size_t expected_count() const { return expected_.size(); }

  // The handshake, one answer of each kind read whole (the model for the others), then the
  // flood, and a notification that shows on standard error once every request before it has
  // been read and its task started.
  [[nodiscard]] bool start() {
    if (!complete_handshake(*server_)) return false;
    if (answers_ == Answers::Many) {
      if (!learn(1, TOOLS_LIST) || !learn(2, PING)) return false;
      for (int id = 100; id < 100 + TOOL_LISTS; ++id) send(id, TOOLS_LIST, 1);
      for (int id = 1000; id < 1000 + PINGS; ++id) send(id, PING, 2);
    } else {
      if (!learn(3, CURRENT_USER)) return false;
      if (models_[3].find(std::string(LARGE_NAME_BYTES, 'n')) == std::string::npos) return false;
      const int calls = answers_ == Answers::OneLarge ? 1 : LARGE_CALLS;
      for (int id = 2000; id < 2000 + calls; ++id) send(id, CURRENT_USER, 3);
    }
    server_->send_line(
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"last"}})");
    return sent_all_;
  }

  // Whether every whole line in `bytes` is the answer to a request sent, each at most once, and
  // what follows the last line end, if anything, is the start of one: the whole lines go to
  // `answered`.
  [[nodiscard]] ::testing::AssertionResult whole_answers(std::string_view bytes,
                                                         std::map<int, int>& answered) const {
    for (;;) {
      const auto end = bytes.find('\n');
      const std::string_view line = bytes.substr(0, end);
      if (end == std::string_view::npos) {
        for (const auto& [id, answer] : expected_) {
          if (answer.starts_with(line)) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "not the start of an answer: " << head(line);
      }
      const auto expected = expected_.find(id_of(line));
      if (expected == expected_.end() || expected->second != line) {
        return ::testing::AssertionFailure() << "not a whole answer: " << head(line);
      }
      if (++answered[expected->first] > 1) {
        return ::testing::AssertionFailure() << "answered twice: " << expected->first;
      }
      bytes.remove_prefix(end + 1);
    }
  }

 private:
  // Sends one request and reads its answer, whose text after the id is the model for the
  // answers of the requests of that kind.
  [[nodiscard]] bool learn(int id, std::string_view rest) {
    if (!server_->send_line(request(id, rest))) return false;
    const auto line = server_->out().read_line(PROMPTLY);
    const std::string opening = std::string(ENVELOPE) + std::to_string(id) + ",";
    if (!line || !line->starts_with(opening)) return false;
    models_[id] = line->substr(opening.size());
    return true;
  }

  void send(int id, std::string_view rest, int model) {
    sent_all_ = sent_all_ && server_->send_line(request(id, rest));
    expected_[id] = std::string(ENVELOPE) + std::to_string(id) + "," + models_[model];
  }

  static int id_of(std::string_view line) {
    if (!line.starts_with(ENVELOPE)) return -1;
    line.remove_prefix(ENVELOPE.size());
    int id = 0;
    for (std::size_t i = 0; i < line.size() && i < 6 && line[i] >= '0' && line[i] <= '9'; ++i) {
      id = id * 10 + (line[i] - '0');
    }
    return id;
  }

  static std::string head(std::string_view line) { return std::string(line.substr(0, 200)); }

  Answers answers_;
  fixtures::FakeTracker tracker_;
  std::unique_ptr<ChildProcess> server_;
  std::map<int, std::string> models_;
  std::map<int, std::string> expected_;
  bool sent_all_ = true;
};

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

// How the peer reads, once the server has read all of its requests. The pauses are the peer's
// own behaviour, what the server must put up with; nothing here times the server.
struct Reading {
  std::chrono::milliseconds first_pause{0};  // before the first read
  std::size_t step_bytes = 0;                // at most this much per read; 0: no more reading
  std::chrono::milliseconds step_pause{0};   // between reads
};

// Reads to the end of the stream as `reading` says, within a bound.
std::string read_all(ChildProcess& server, const Reading& reading) {
  std::this_thread::sleep_for(reading.first_pause);
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + GIVEN_UP;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto some = server.out().read_some(PROMPTLY, reading.step_bytes);
    if (!some) break;
    bytes += *some;
    std::this_thread::sleep_for(reading.step_pause);
  }
  return bytes;
}

const char* const STALL_WARNING =
    " WARN plv::mcp: standard output is not taking responses; dropping the rest";
const char* const CUT_WARNING =
    " WARN plv::mcp: standard output stopped taking a response part-way; it stays cut";

struct EndOfInputCase {
  const char* name;
  Answers answers;
  Reading reading;
};

// Each reading peer takes seconds over what it is sent, with pauses far shorter than the
// server's allowance for a peer that takes nothing.
constexpr EndOfInputCase READING_PEERS[] = {
    {"reads many answers in small steps", Answers::Many, {0ms, 4096, 10ms}},
    {"reads large answers in steps, each write cut many times", Answers::Large, {0ms, 65536, 10ms}},
    {"pauses, then reads everything", Answers::Many, {2000ms, 65536, 0ms}},
    {"pauses, then reads large answers", Answers::Large, {2000ms, 1 << 20, 0ms}},
};

TEST(EndOfInput, APeerThatKeepsReadingGetsEveryFinishedAnswerWhole) {
  for (const auto& c : READING_PEERS) {
    SCOPED_TRACE(c.name);
    Session session(c.answers, "plv::mcp=debug");
    ASSERT_TRUE(session.start());
    std::string log;
    ASSERT_TRUE(saw_on_stderr(session.server(), "request cancelled by the peer id=\"last\"", log))
        << log;
    session.server().close_input();
    ASSERT_TRUE(saw_on_stderr(session.server(), " DEBUG plv::mcp: input closed", log)) << log;
    const std::string bytes = read_all(session.server(), c.reading);
    std::map<int, int> answered;
    EXPECT_TRUE(session.whole_answers(bytes, answered));
    EXPECT_EQ(answered.size(), session.expected_count());
    EXPECT_TRUE(bytes.ends_with('\n'));
    EXPECT_EQ(session.server().wait(PROMPTLY), exited_with(0));
    log += session.server().err().read_to_end(PROMPTLY);
    EXPECT_EQ(log.find(" WARN "), std::string::npos) << log;
  }
}

TEST(EndOfInput, APeerThatStopsReadingForGoodStillLetsTheServerEnd) {
  Session session(Answers::Large, "plv::mcp=warn");
  ASSERT_TRUE(session.start());
  session.server().close_input();
  EXPECT_EQ(session.server().wait(GIVEN_UP), exited_with(0));
  // What the pipe holds: whole answers, then the start of the one it was writing when the peer
  // stopped; no later one is begun.
  std::map<int, int> answered;
  EXPECT_TRUE(session.whole_answers(session.server().out().read_to_end(PROMPTLY), answered));
  const std::string log = session.server().err().read_to_end(PROMPTLY);
  EXPECT_NE(log.find(STALL_WARNING), std::string::npos) << log;
  EXPECT_NE(log.find(CUT_WARNING), std::string::npos) << log;
}

TEST(EndOfInput, APeerThatClosesItsEndEndsTheServer) {
  Session session(Answers::Many, "plv::mcp=warn");
  ASSERT_TRUE(session.start());
  session.server().close_output();
  session.server().close_input();
  EXPECT_EQ(session.server().wait(PROMPTLY), exited_with(0));
  const std::string log = session.server().err().read_to_end(PROMPTLY);
  EXPECT_NE(log.find(" ERROR plv::mcp: writing to standard output failed; later responses are "
                     "dropped"),
            std::string::npos)
      << log;
}

struct SignalCase {
  const char* name;
  int number;
  Reading reading;
};

// A signal abandons what is not written yet; the answer it finds half written is still ended
// while the peer takes it, and a peer that takes nothing does not hold the process.
constexpr SignalCase SIGNAL_CASES[] = {
    {"SIGTERM, the peer reads", SIGTERM, {0ms, 65536, 10ms}},
    {"SIGINT, the peer reads", SIGINT, {0ms, 65536, 10ms}},
    {"SIGTERM, the peer does not read", SIGTERM, {}},
    {"SIGINT, the peer does not read", SIGINT, {}},
};

TEST(Signal, EndsTheServerAtALineEndWhileThePeerReads) {
  for (const auto& c : SIGNAL_CASES) {
    SCOPED_TRACE(c.name);
    Session session(Answers::Large, "plovane=info,plv::mcp=debug");
    ASSERT_TRUE(session.start());
    std::string log;
    ASSERT_TRUE(saw_on_stderr(session.server(), "request cancelled by the peer id=\"last\"", log))
        << log;
    std::string bytes;
    if (c.reading.step_bytes > 0) {
      // Once the peer has taken a first step, a write is under way, part-way through an answer.
      auto first = session.server().out().read_some(PROMPTLY, c.reading.step_bytes);
      ASSERT_TRUE(first.has_value());
      session.server().send_signal(c.number);
      bytes = *first + read_all(session.server(), c.reading);
      EXPECT_TRUE(bytes.ends_with('\n'));
    } else {
      session.server().send_signal(c.number);
    }
    EXPECT_EQ(session.server().wait(GIVEN_UP), exited_with(0));
    bytes += session.server().out().read_to_end(PROMPTLY);
    std::map<int, int> answered;
    EXPECT_TRUE(session.whole_answers(bytes, answered));
    log += session.server().err().read_to_end(PROMPTLY);
    EXPECT_NE(log.find(" INFO plovane: received shutdown signal, exiting\n"), std::string::npos)
        << log;
  }
}

// A peer that reads nothing, with an answer cut part-way by the full pipe: a signal ends the
// process within about a second (the cut answer's short bound, then the log's last writes), not
// after the several seconds a peer that has stopped reading gets at the end of input. The bound
// is what that second may stretch to on a loaded machine, and still short of the wait at the end
// of input, which a server that gave the cut answer that wait would exceed.
constexpr std::chrono::milliseconds SIGNALLED_END{3500};

struct UnreadSignalCase {
  const char* name;
  int number;
  ErrorStream error_stream;
};

constexpr UnreadSignalCase UNREAD_SIGNAL_CASES[] = {
    {"SIGTERM", SIGTERM, ErrorStream::OwnPipe},
    {"SIGINT", SIGINT, ErrorStream::OwnPipe},
    {"SIGTERM, 2>&1", SIGTERM, ErrorStream::SharedWithOutput},
    {"SIGINT, 2>&1", SIGINT, ErrorStream::SharedWithOutput},
};

TEST(Signal, APeerThatReadsNothingStillLetsACutAnswerEndTheServerSoon) {
  for (const auto& c : UNREAD_SIGNAL_CASES) {
    SCOPED_TRACE(c.name);
    // Only warnings: on the shared pipe nothing of the log comes before the handshake's answer.
    // One answer only, so that the server has nothing else to do (a sanitizer build would take
    // seconds over more of them) when the signal comes.
    Session session(Answers::OneLarge, "warn", c.error_stream);
    ASSERT_TRUE(session.start());
    // An answer of more than a megabyte, and the pipe full: its write has stopped part-way.
    ASSERT_TRUE(session.server().out().wait_for_full_pipe(PROMPTLY));
    session.server().send_signal(c.number);
    EXPECT_EQ(session.server().wait(SIGNALLED_END), exited_with(0));
    // The pipe holds the start of that answer, and on the shared pipe the log's warning may end
    // up inside it; on a pipe of its own the log says the answer stays cut.
    if (c.error_stream == ErrorStream::OwnPipe) {
      std::map<int, int> answered;
      EXPECT_TRUE(session.whole_answers(session.server().out().read_to_end(PROMPTLY), answered));
      EXPECT_TRUE(answered.empty());
      const std::string log = session.server().err().read_to_end(PROMPTLY);
      EXPECT_NE(log.find(CUT_WARNING), std::string::npos) << log;
    }
  }
}

}  // namespace
}  // namespace e2e
