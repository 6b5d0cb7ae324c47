// The built server against a peer that sends far more than it can run at once: a flood of calls
// against a tracker that answers slowly, and a peer that sends large calls and never reads the
// answers. Every request gets exactly one reply, and memory stays bounded.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/background_sender.h"
#include "tests/e2e/harness/held_connections.h"
#include "tests/e2e/harness/plovane_process.h"
#include "tests/e2e/harness/process_status.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* ME =
    R"({"id":"1-1","login":"me","fullName":"Me","email":null,"banned":false})";

// Far more than the server runs at once, and than its input pipe and output limit hold.
constexpr int FLOOD_CALLS = 20000;
// Calls whose answers come to several times the output limit of 64 MiB.
constexpr int LARGE_CALLS = 1500;
// Every answer of this tracker is a page of users whose text is about 160 KB: a page shorter
// than a hundred entries ends any paging.
constexpr int USERS_PER_PAGE = 99;
constexpr std::size_t NAME_BYTES = 1600;
// A bound far above what the server needs and far below what it took without its limits.
constexpr std::size_t MEMORY_BOUND_KIB = 300 * 1024;
// A wait for the next reply: the loop may be busy finishing a few hundred calls at once, which
// in a sanitizer build takes a while.
constexpr std::chrono::milliseconds NEXT_REPLY{60000};
// The connections the server may hold open to the tracker at once, whatever its loops do.
constexpr std::size_t MAX_TRACKER_CONNECTIONS = 32;
// Where the server's memory must stay while trackers send bodies that never end.
constexpr std::size_t ENDLESS_BODIES_BOUND_KIB = 512 * 1024;

std::string call(int id, const char* tool, const char* arguments) {
  return tool_call_request(id, tool, arguments) + "\n";
}

std::string users_page() {
  std::string body = "[";
  for (int i = 0; i < USERS_PER_PAGE; ++i) {
    if (i > 0) body += ',';
    body += R"({"id":"1-)" + std::to_string(i) + R"(","login":"u)" + std::to_string(i) +
            R"(","fullName":")" + std::string(NAME_BYTES, 'n') +
            R"(","email":null,"banned":false})";
  }
  return body + "]";
}

// The figure is read, and held to the bound where memory is measured.
void expect_memory_within_bound(pid_t pid, const std::string& name,
                                std::size_t bound_kib = MEMORY_BOUND_KIB) {
  const auto kib = status_kib(pid, name);
  ASSERT_TRUE(kib.has_value()) << name;
  if (MEMORY_MEASURED) {
    EXPECT_LT(*kib, bound_kib) << name;
  }
}

// Reads `count` replies and checks that each is a tool result of a known id, and that no id is
// answered twice; says how many distinct ids were answered.
std::size_t read_tool_results(ChildProcess& server, int count) {
  std::vector<bool> answered(static_cast<std::size_t>(count), false);
  std::size_t distinct = 0;
  const std::string prefix = R"({"jsonrpc":"2.0","id":)";
  for (int i = 0; i < count; ++i) {
    const auto line = server.out().read_line(NEXT_REPLY);
    if (!line) break;
    EXPECT_TRUE(line->starts_with(prefix)) << line->substr(0, 200);
    const int id = std::stoi(line->substr(prefix.size()));
    EXPECT_TRUE(id >= 0 && id < count) << id;
    if (id < 0 || id >= count) continue;
    const std::string opening =
        prefix + std::to_string(id) + R"(,"result":{"content":[{"type":"text","text":")";
    EXPECT_TRUE(line->starts_with(opening) && line->ends_with(R"("}],"isError":false}})"))
        << line->substr(0, 200);
    EXPECT_FALSE(answered[static_cast<std::size_t>(id)]) << "answered twice: " << id;
    if (!answered[static_cast<std::size_t>(id)]) ++distinct;
    answered[static_cast<std::size_t>(id)] = true;
  }
  return distinct;
}

// Reads `count` replies, each of a known id and none twice; the reply of each id, or nothing for
// an id that got none.
std::vector<std::string> read_replies(ChildProcess& server, int count) {
  std::vector<std::string> replies(static_cast<std::size_t>(count));
  const std::string prefix = R"({"jsonrpc":"2.0","id":)";
  for (int i = 0; i < count; ++i) {
    const auto line = server.out().read_line(NEXT_REPLY);
    if (!line) break;
    EXPECT_TRUE(line->starts_with(prefix)) << line->substr(0, 200);
    if (!line->starts_with(prefix)) continue;
    const int id = std::stoi(line->substr(prefix.size()));
    EXPECT_TRUE(id >= 0 && id < count) << id;
    if (id < 0 || id >= count) continue;
    auto& reply = replies[static_cast<std::size_t>(id)];
    EXPECT_TRUE(reply.empty()) << "answered twice: " << id;
    reply = *line;
  }
  return replies;
}

// The start of the error reply of a call whose request to `url` (or to a URL beginning so) failed.
std::string transport_error_opening(int id, const std::string& url) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"error":{"code":-32603,"message":"transport error to )" + url;
}

TEST(Flood, EveryRequestOfAFloodGetsExactlyOneReply) {
  fixtures::FakeTracker tracker;
  tracker.answer_always(fixtures::reply(200, ME).after(20ms));
  auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()));
  ASSERT_TRUE(complete_handshake(*server));
  // Counted where they are held: the tracker learns of a connection's end only once it has read
  // it, and may meanwhile accept the connection that took its place.
  HeldConnectionsWatch held(server->pid(), tracker.port());
  std::string requests;
  for (int id = 0; id < FLOOD_CALLS; ++id) requests += call(id, "get_current_user", "{}");
  BackgroundSender sender(*server, std::move(requests));
  ASSERT_EQ(read_tool_results(*server, FLOOD_CALLS), static_cast<std::size_t>(FLOOD_CALLS));
  EXPECT_TRUE(sender.join());
  ASSERT_NO_FATAL_FAILURE(expect_memory_within_bound(server->pid(), "VmHWM"));
  // However the calls spread over the loops, the process holds one cap of connections; the
  // flood keeps them all busy, so the samples do see connections.
  const std::size_t most_held = held.stop();
  EXPECT_GT(most_held, 0u);
  EXPECT_LE(most_held, MAX_TRACKER_CONNECTIONS);
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server->out().read_to_end(PROMPTLY), "");
}

TEST(Flood, APeerThatNeverReadsKeepsMemoryBounded) {
  fixtures::FakeTracker tracker;
  // Slow enough that calls pile up while the answers of earlier ones wait for the peer.
  tracker.answer_always(fixtures::reply(200, users_page()).after(50ms));
  auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()));
  ASSERT_TRUE(complete_handshake(*server));
  std::string requests;
  for (int id = 0; id < LARGE_CALLS; ++id) requests += call(id, "list_users", R"({"top":1000})");
  BackgroundSender sender(*server, std::move(requests));
  // Nothing is read: once the answers past the output limit and the calls running at once are
  // in hand, the server takes no more calls in, and the tracker sees no new requests.
  ASSERT_TRUE(tracker.wait_for_requests(300, 60s));
  std::size_t seen = 0;
  for (int round = 0; round < 300; ++round) {
    std::this_thread::sleep_for(200ms);
    const std::size_t now = tracker.requests().size();
    if (now == seen || now == static_cast<std::size_t>(LARGE_CALLS)) break;
    seen = now;
  }
  EXPECT_LT(seen, static_cast<std::size_t>(LARGE_CALLS));
  ASSERT_NO_FATAL_FAILURE(expect_memory_within_bound(server->pid(), "VmRSS"));
  // Once the peer reads, every call is still answered exactly once. On a loaded machine (a
  // sanitizer build beside other tests) a call may meet its deadline while its body is read:
  // that is its answer too, so only the one reply per call is held to.
  const auto replies = read_replies(*server, LARGE_CALLS);
  ASSERT_EQ(std::count_if(replies.begin(), replies.end(),
                          [](const std::string& reply) { return !reply.empty(); }),
            LARGE_CALLS);
  EXPECT_TRUE(sender.join());
  ASSERT_NO_FATAL_FAILURE(expect_memory_within_bound(server->pid(), "VmHWM"));
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

// Every call answered with a body that never ends: the bodies in flight are held to the memory
// budget (their transfers pause, one at a time reads on to the body limit), and each call gets
// its error once.
TEST(Flood, CallsAnsweredWithEndlessBodiesKeepMemoryBoundedAndAreEachAnsweredOnce) {
  constexpr int CALLS = 128;
  fixtures::FakeTracker tracker;
  tracker.answer_always(fixtures::reply(200).endless());
  auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()));
  ASSERT_TRUE(complete_handshake(*server));
  std::string requests;
  for (int id = 0; id < CALLS; ++id) requests += call(id, "list_users", "{}");
  ASSERT_TRUE(server->write(requests));
  const auto replies = read_replies(*server, CALLS);
  const std::string url = tracker.url("/api/users?fields=");
  for (int id = 0; id < CALLS; ++id) {
    SCOPED_TRACE(id);
    const std::string& reply = replies[static_cast<std::size_t>(id)];
    EXPECT_TRUE(reply.starts_with(transport_error_opening(id, url))) << reply.substr(0, 300);
  }
  ASSERT_NO_FATAL_FAILURE(
      expect_memory_within_bound(server->pid(), "VmHWM", ENDLESS_BODIES_BOUND_KIB));
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

// Floods of calls against a tracker that never answers, beside POSTs that it answers slowly,
// round after round: no call waits beyond its deadlines, and each is answered once.
TEST(Flood, CallsToATrackerThatNeverAnswersAreEachAnsweredOnceByTheirDeadlines) {
  constexpr int ROUNDS = 2;
  constexpr int FLOODS = 4;
  constexpr int GETS_PER_FLOOD = 50;
  constexpr int POSTS_PER_FLOOD = 12;
  constexpr int PER_FLOOD = GETS_PER_FLOOD + POSTS_PER_FLOOD;
  constexpr int CALLS = FLOODS * PER_FLOOD;
  const std::string comments = "/api/issues/I-1/comments?fields=id,text";
  fixtures::FakeTracker tracker;
  tracker.answer_always(fixtures::reply(200, ME).after(std::chrono::hours(1)));
  tracker.script("POST", comments,
                 {fixtures::reply(200, R"({"id":"4-1","text":"noted"})").after(100ms)});
  auto server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()));
  ASSERT_TRUE(complete_handshake(*server));
  const std::string me = tracker.url("/api/users/me?fields=id,login,fullName,email,banned");
  const std::string no_response = ": error sending request for url (" + me + ")\"}}";
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    std::string requests;
    for (int id = 0; id < CALLS; ++id) {
      const bool post = id % PER_FLOOD >= GETS_PER_FLOOD;
      requests += post ? call(id, "add_comment", R"({"issue_id":"I-1","text":"noted"})")
                       : call(id, "get_current_user", "{}");
    }
    ASSERT_TRUE(server->write(requests));
    const auto replies = read_replies(*server, CALLS);
    for (int id = 0; id < CALLS; ++id) {
      SCOPED_TRACE(id);
      const std::string& reply = replies[static_cast<std::size_t>(id)];
      if (id % PER_FLOOD < GETS_PER_FLOOD) {
        EXPECT_EQ(reply, transport_error_opening(id, me) + no_response);
        continue;
      }
      // A POST queued behind the hung calls for its whole deadline fails on it, once.
      const std::string result = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + ",\"result\"";
      EXPECT_TRUE(reply.starts_with(result) ||
                  reply.starts_with(transport_error_opening(id, tracker.url(comments))))
          << reply.substr(0, 300);
    }
  }
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

}  // namespace
}  // namespace e2e
