// The built server against trackers and peers that would have it grow without bound: bodies
// that never end, lists of empty entries, paging that never ends, and a peer that stops reading
// while large answers pile up. Every call is answered exactly once (a result or its error), and
// the peak resident size of the server, read from /proc, stays within one bound.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/json/reader.h"
#include "tessaly/src/model/article.h"
#include "tests/e2e/harness/background_sender.h"
#include "tests/e2e/harness/plovane_process.h"
#include "tests/e2e/harness/process_status.h"
#include "tests/e2e/harness/replies_by_id.h"
#include "tests/e2e/harness/users_body.h"
#include "tests/fixtures/fake_tracker.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// What the server may reach at its peak whatever it is sent; it took several times this
// without its budget.
constexpr std::size_t PEAK_BOUND_KIB = 512 * 1024;
// A wait for the next reply: answers of tens of megabytes, decoded and written a few at a time
// (in a sanitizer build, slowly).
constexpr std::chrono::milliseconds NEXT_REPLY{120000};

constexpr std::string_view USERS_TARGET = "/api/users?fields=id,login,fullName,email,banned";
constexpr std::string_view RESULT_OPENING = R"(,"result":{"content":[{"type":"text","text":")";
constexpr std::string_view RESULT_CLOSING = R"("}],"isError":false}})";

std::string users_target(std::size_t top) {
  return std::string(USERS_TARGET) + "&$top=" + std::to_string(top);
}

// `count` calls of list_users with the given `top`, ids 0 to count - 1, each on its line.
std::string list_users_calls(int count, std::size_t top) {
  std::string requests;
  for (int id = 0; id < count; ++id) {
    requests += tool_call_request(id, "list_users", R"({"top":)" + std::to_string(top) + "}");
    requests += '\n';
  }
  return requests;
}

// How a call was answered: its tool text arrived, or the message of its error.
struct Reply {
  bool result = false;
  std::string error;
};

// The replies to calls 0 to count - 1, by id; what does not belong (an unknown id, a second
// reply, a line of another form) fails the test.
std::vector<std::optional<Reply>> read_replies(ChildProcess& server, int count) {
  std::vector<std::optional<Reply>> replies(static_cast<std::size_t>(count));
  const auto lines = replies_by_id(server, count, NEXT_REPLY);
  for (std::size_t id = 0; id < lines.size(); ++id) {
    if (!lines[id]) continue;
    const std::string& line = *lines[id];
    const std::string_view rest = std::string_view(line).substr(
        std::string_view(R"({"jsonrpc":"2.0","id":)").size() + std::to_string(id).size());
    if (rest.starts_with(RESULT_OPENING) && rest.ends_with(RESULT_CLOSING)) {
      replies[id] = Reply{.result = true, .error = {}};
      continue;
    }
    // Anything else must be the call's error.
    const auto read = plv::json::parse(line);
    const plv::json::Value* error =
        read && read->is_object() ? read->as_object().find("error") : nullptr;
    const plv::json::Value* message =
        error != nullptr && error->is_object() ? error->as_object().find("message") : nullptr;
    if (message == nullptr || !message->is_string()) {
      ADD_FAILURE() << line.substr(0, 200);
      continue;
    }
    replies[id] = Reply{.result = false, .error = message->as_string()};
  }
  return replies;
}

std::size_t answered(const std::vector<std::optional<Reply>>& replies) {
  std::size_t count = 0;
  for (const auto& reply : replies) count += reply.has_value() ? 1 : 0;
  return count;
}

std::size_t results(const std::vector<std::optional<Reply>>& replies) {
  std::size_t count = 0;
  for (const auto& reply : replies) count += reply && reply->result ? 1 : 0;
  return count;
}

// The server's peak resident size, held to the bound where memory says anything.
void expect_peak_within_bound(const ChildProcess& server) {
  const auto kib = status_kib(server.pid(), "VmHWM");
  ASSERT_TRUE(kib.has_value());
  if (MEMORY_MEASURED) {
    EXPECT_LT(*kib, PEAK_BOUND_KIB);
  }
}

// Waits until the tracker has seen no new request for a while: the server has taken in all
// it will while its output is not read, and started every transfer it will. Bounded.
void wait_until_tracker_idle(const fixtures::FakeTracker& tracker) {
  std::size_t seen = tracker.requests().size();
  int quiet_rounds = 0;
  for (int round = 0; round < 600 && quiet_rounds < 10; ++round) {
    std::this_thread::sleep_for(200ms);
    const std::size_t now = tracker.requests().size();
    quiet_rounds = now == seen ? quiet_rounds + 1 : 0;
    seen = now;
  }
}

// Ends a session whose replies have all been read: the end of input ends the server at once.
void expect_clean_end(ChildProcess& server) {
  server.close_input();
  EXPECT_EQ(server.wait(PROMPTLY), exited_with(0));
  EXPECT_EQ(server.out().read_to_end(PROMPTLY), "");
}

std::unique_ptr<ChildProcess> start_against(const fixtures::FakeTracker& tracker) {
  return start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()));
}

TEST(MemoryBound, AnAnswerTextPastItsLimitFailsTheCall) {
  // Few users, each with a name of quotes: the body stays below the limit on bodies, while the
  // answer, which escapes each quote twice, passes the limit on answers.
  constexpr int USERS = 17;
  constexpr std::size_t QUOTES = std::size_t{1} << 20;
  // A quote is two bytes in the body (\"), four in the answer.
  std::string escaped_name;
  escaped_name.reserve(2 * QUOTES);
  for (std::size_t i = 0; i < QUOTES; ++i) escaped_name += "\\\"";
  std::string body = "[";
  for (int i = 0; i < USERS; ++i) {
    if (i > 0) body += ',';
    body += R"({"id":"1-)" + std::to_string(i) + R"(","login":"u","fullName":")" + escaped_name +
            R"(","email":null,"banned":false})";
  }
  body += "]";
  fixtures::FakeTracker tracker;
  tracker.script("GET", users_target(100), {fixtures::reply(200, std::move(body))});
  auto server = start_against(tracker);
  ASSERT_TRUE(complete_handshake(*server));
  ASSERT_TRUE(server->send_line(tool_call_request(7, "list_users", "{}")));
  const auto line = server->out().read_line(NEXT_REPLY);
  ASSERT_TRUE(line.has_value());
  // Compared whole, shown in part: the answer it stands for would be tens of megabytes.
  EXPECT_TRUE(*line == R"({"jsonrpc":"2.0","id":7,"error":{"code":-32603,)"
                       R"("message":"result text exceeds the limit of 64 MiB"}})")
      << line->substr(0, 300);
  ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
  expect_clean_end(*server);
}

// Each body would be read to the limit on bodies, 128 of them at once: past the budget the
// transfers pause, and each call still ends once, with its error.
TEST(MemoryBound, EndlessBodiesOfManyCallsAtOnce) {
  constexpr int CALLS = 128;
  fixtures::FakeTracker tracker;
  tracker.answer_always(fixtures::reply(200).endless());
  auto server = start_against(tracker);
  ASSERT_TRUE(complete_handshake(*server));
  BackgroundSender sender(*server, list_users_calls(CALLS, 100));
  const auto replies = read_replies(*server, CALLS);
  EXPECT_EQ(answered(replies), static_cast<std::size_t>(CALLS));
  // No body ends, so no call has a result.
  EXPECT_EQ(results(replies), 0U);
  EXPECT_TRUE(sender.join());
  ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
  expect_clean_end(*server);
}

// Every "{}" would become a whole user record, 21 million of them before anything is written:
// the reader stops at the first entry past the 100 that were asked for.
TEST(MemoryBound, AListOfEmptyEntries) {
  // Where memory is not measured (a sanitizer build, several times slower), a body that still
  // passes the bound is enough, and does not outlast the request's deadline.
  constexpr std::size_t BODY_BYTES = MEMORY_MEASURED ? 63'000'000 : 1'000'000;
  std::string body = "[{}";
  while (body.size() + 4 < BODY_BYTES) body += ",{}";
  body += "]";
  fixtures::FakeTracker tracker;
  tracker.script("GET", users_target(100), {fixtures::reply(200, std::move(body))});
  auto server = start_against(tracker);
  ASSERT_TRUE(complete_handshake(*server));
  ASSERT_TRUE(server->send_line(tool_call_request(0, "list_users", "{}")));
  const auto replies = read_replies(*server, 1);
  ASSERT_TRUE(replies[0].has_value());
  // The list is refused at its 101st entry, before anything of that entry is read.
  EXPECT_FALSE(replies[0]->result);
  EXPECT_EQ(replies[0]->error, "decode response from " + tracker.url(users_target(100)) +
                                   ": more than the 100 entries asked for at line 1 column 301");
  ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
  expect_clean_end(*server);
}

// This tracker ignores paging and answers every page with 20,000 projects never seen before: the
// first page already holds more than the 100 asked for, and the read stops there.
TEST(MemoryBound, PagesFarFullerThanAsked) {
  constexpr std::size_t PROJECTS_PER_PAGE = 20'000;
  fixtures::FakeTracker tracker;
  tracker.answer_by([](const fixtures::RecordedRequest& request) {
    const auto at = request.target.find("$skip=");
    const std::size_t page =
        at == std::string::npos ? 0 : std::stoul(request.target.substr(at + 6)) / 100;
    std::string body = "[";
    for (std::size_t i = 0; i < PROJECTS_PER_PAGE; ++i) {
      const std::string n = std::to_string(page * PROJECTS_PER_PAGE + i);
      if (i > 0) body += ',';
      body += R"({"id":"0-)" + n + R"(","shortName":"P)" + n + R"(","name":"Project )" + n +
              R"(","description":null,"archived":false,"leader":null})";
    }
    return fixtures::reply(200, body + "]");
  });
  auto server = start_against(tracker);
  ASSERT_TRUE(complete_handshake(*server));
  ASSERT_TRUE(server->send_line(tool_call_request(0, "list_projects", "{}")));
  const auto replies = read_replies(*server, 1);
  ASSERT_TRUE(replies[0].has_value());
  EXPECT_FALSE(replies[0]->result);
  EXPECT_NE(replies[0]->error.find(": more than the 100 entries asked for at line 1 column "),
            std::string::npos)
      << replies[0]->error;
  // One page, with the GET's retries not spent on it: the answer came whole.
  EXPECT_EQ(tracker.requests().size(), 1U);
  ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
  expect_clean_end(*server);
}

// A body of `bytes` copies of `byte`: what a tracker or a proxy in front of it may send as an
// error page. In a sanitizer build, whose memory is not measured, a smaller one still passes the
// bound on what an error text shows.
std::shared_ptr<const std::string> filled_body(char byte) {
  constexpr std::size_t BYTES = MEMORY_MEASURED ? std::size_t{64} << 20 : std::size_t{4} << 20;
  return std::make_shared<const std::string>(BYTES, byte);
}

// About 600 KB a record in Release: each page 60 MB, just within the limit on bodies.
constexpr std::size_t LARGE_TEXT = MEMORY_MEASURED ? 600'000 : 20'000;
constexpr std::size_t LARGE_PAGES = MEMORY_MEASURED ? 12 : 3;

// A page of 100 records, each with a text of `text_bytes`, at the offset the request asks: no
// two pages alike.
// Past LARGE_PAGES full pages the list ends, so that a server that keeps them all still ends.
std::string page_of_large_records(const fixtures::RecordedRequest& request,
                                  std::string_view text_member, std::size_t text_bytes,
                                  std::string_view extra) {
  const auto at = request.target.find("$skip=");
  const std::size_t skip = at == std::string::npos ? 0 : std::stoul(request.target.substr(at + 6));
  if (skip >= LARGE_PAGES * 100) return "[]";
  const std::string text(text_bytes, 'x');
  std::string body = "[";
  for (std::size_t i = 0; i < 100; ++i) {
    const std::string n = std::to_string(skip + i);
    if (i > 0) body += ',';
    body += R"({"id":"1-)" + n + R"(",)" + std::string(extra) + R"(")" + std::string(text_member) +
            R"(":")" + text + R"("})";
  }
  return body + "]";
}

std::string last_get(const fixtures::FakeTracker& tracker) {
  const auto requests = tracker.requests();
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (it->method == "GET") return it->target;
  }
  return {};
}

// An `expected` that holds for any error.
constexpr std::string_view ANY_ERROR = "(any error)";

// One row: `calls` calls of `tool` at once against a tracker that answers every GET with what
// `answer` makes of it; every call ends with the error `expected` gives (empty: with a result), and
// the server's peak stays within the bound.
struct HostileCase {
  std::string_view name;
  std::string_view tool;
  std::string_view arguments;
  int calls;
  std::function<fixtures::Answer(const fixtures::RecordedRequest&)> answer;
  std::function<std::vector<std::string>(const fixtures::FakeTracker&)> expected;
};

std::string shown_error(const fixtures::FakeTracker& tracker, std::size_t body_bytes,
                        std::string_view shown_unit, std::size_t unit_bytes) {
  // What 64 KiB of text holds of the body, and the count of the bytes left out.
  const std::size_t shown_count = (64 * 1024) / shown_unit.size();
  std::string shown;
  for (std::size_t i = 0; i < shown_count; ++i) shown += shown_unit;
  return "HTTP 400 from " + tracker.url(last_get(tracker)) + ": " + shown + "\u2026 (" +
         std::to_string(body_bytes - shown_count * unit_bytes) + " more bytes not shown)";
}

// Where calls run at once, bodies of 64 MiB pass the memory budget and pause, and the fake
// tracker, which writes one answer at a time, holds the others back behind a paused one: on a
// loaded machine a call may meet its deadline before its head (sending) or during its body
// (decoding, or for an error status a body that broke off, shown empty).
std::string deadline_passed(const fixtures::FakeTracker& tracker) {
  const std::string url = tracker.url(last_get(tracker));
  return "transport error to " + url + ": error sending request for url (" + url + ")";
}

std::string kept_past_bound(const fixtures::FakeTracker& tracker, std::size_t column) {
  return "decode response from " + tracker.url(last_get(tracker)) +
         ": more than 64 MiB of records at line 1 column " + std::to_string(column);
}

std::vector<HostileCase> hostile_cases() {
  const auto control_bytes = filled_body('\x01');
  const auto invalid_bytes = filled_body('\xFF');
  // 63 MB of "[{},{},...]" in Release.
  const std::size_t empties = MEMORY_MEASURED ? 21'000'000 : 300'000;
  auto empty_entries = std::make_shared<std::string>("[{}");
  empty_entries->reserve(3 * empties + 1);
  for (std::size_t i = 1; i < empties; ++i) *empty_entries += ",{}";
  *empty_entries += "]";
  // Valid users of about 1 KB each: 61 MB for 60,000 in Release.
  const std::size_t users = MEMORY_MEASURED ? 60'000 : 2'000;
  auto large_users = std::make_shared<std::string>("[");
  const std::string name(1000, 'n');
  for (std::size_t i = 0; i < users; ++i) {
    if (i > 0) *large_users += ',';
    *large_users += R"({"id":"1-)" + std::to_string(i) + R"(","login":"u","fullName":")" + name +
                    R"(","email":null,"banned":false})";
  }
  *large_users += "]";
  const std::size_t empties_bytes = empty_entries->size();
  return {
      {"a 400 of control bytes", "get_current_user", "{}", 1,
       [control_bytes](const auto&) { return fixtures::reply(400, *control_bytes); },
       [size = control_bytes->size()](const fixtures::FakeTracker& tracker) {
         return std::vector{shown_error(tracker, size, "\x01", 1)};
       }},
      {"a 400 of invalid bytes, 8 calls at once", "get_current_user", "{}", 8,
       [invalid_bytes](const auto&) { return fixtures::reply(400, *invalid_bytes); },
       [size = invalid_bytes->size()](const fixtures::FakeTracker& tracker) {
         return std::vector{shown_error(tracker, size, "\uFFFD", 1),
                            "HTTP 400 from " + tracker.url(last_get(tracker)) + ": ",
                            deadline_passed(tracker)};
       }},
      {"an issue whose lists each answer 404 with invalid bytes", "get_issue",
       R"({"issue_id":"P-1"})", 1,
       [invalid_bytes](const fixtures::RecordedRequest& request) {
         if (request.target.starts_with("/api/issues/P-1?")) {
           return fixtures::reply(200, R"({"idReadable":"P-1","summary":"s"})");
         }
         return fixtures::reply(404, *invalid_bytes);
       },
       [](const auto&) { return std::vector<std::string>{}; }},
      {"comments pages of large comments", "list_comments", R"({"issue_id":"P-1"})", 1,
       [](const fixtures::RecordedRequest& request) {
         return fixtures::reply(200, page_of_large_records(request, "text", LARGE_TEXT, ""));
       },
       [](const fixtures::FakeTracker& tracker) {
         // The few small pages of a sanitizer build are a whole answer.
         return MEMORY_MEASURED ? std::vector{kept_past_bound(tracker, 0)}
                                : std::vector<std::string>{};
       }},
      {"projects pages of large projects", "list_projects", "{}", 1,
       [](const fixtures::RecordedRequest& request) {
         return fixtures::reply(
             200, page_of_large_records(request, "description", LARGE_TEXT, R"("shortName":"S",)"));
       },
       [](const fixtures::FakeTracker& tracker) {
         // The few small pages of a sanitizer build are a whole answer.
         return MEMORY_MEASURED ? std::vector{kept_past_bound(tracker, 0)}
                                : std::vector<std::string>{};
       }},
      {"8 article lists of empty entries at once", "list_articles", "{}", 8,
       [empty_entries](const auto&) { return fixtures::reply(200, *empty_entries); },
       [empties_bytes](const fixtures::FakeTracker& tracker) {
         const std::size_t admitted =
             ((std::size_t{64} << 20) - empties_bytes) / sizeof(tessaly::model::Article);
         const std::string url = tracker.url(last_get(tracker));
         return std::vector{deadline_passed(tracker),
                            admitted < 250'000
                                ? kept_past_bound(tracker, 3 * admitted + 1)
                                : "decode response from " + url +
                                      ": more than 250000 list entries at line 1 column 750001",
                            "transport error to " + url + ": error decoding response body"};
       }},
      {"32 user lists of large users at once", "list_users",
       MEMORY_MEASURED ? R"({"top":60000})" : R"({"top":2000})", 32,
       [large_users](const auto&) { return fixtures::reply(200, *large_users); },
       [](const auto&) {
         // In Release the body alone nearly fills what a read may keep, and the call fails where
         // its users pass it; the smaller one of a sanitizer build is a whole answer.
         return MEMORY_MEASURED ? std::vector{std::string(ANY_ERROR)} : std::vector<std::string>{};
       }},
  };
}

TEST(MemoryBound, WhatTheTrackerSendsCostsABoundedPart) {
  for (const HostileCase& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    fixtures::FakeTracker tracker;
    tracker.answer_by(c.answer);
    auto server = start_against(tracker);
    ASSERT_TRUE(complete_handshake(*server));
    std::string requests;
    for (int id = 0; id < c.calls; ++id) {
      requests += tool_call_request(id, std::string(c.tool), std::string(c.arguments)) + "\n";
    }
    BackgroundSender sender(*server, requests);
    const auto replies = read_replies(*server, c.calls);
    EXPECT_EQ(answered(replies), static_cast<std::size_t>(c.calls));
    const std::vector<std::string> expected = c.expected(tracker);
    for (const auto& reply : replies) {
      if (!reply) continue;
      if (expected.empty()) {
        EXPECT_TRUE(reply->result) << reply->error.substr(0, 300);
        continue;
      }
      EXPECT_FALSE(reply->result);
      const bool any = expected.front() == ANY_ERROR;
      EXPECT_TRUE(any ||
                  std::find(expected.begin(), expected.end(), reply->error) != expected.end())
          << reply->error.substr(0, 300);
    }
    EXPECT_TRUE(sender.join());
    ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
    expect_clean_end(*server);
  }
}

// A project lookup that passes page after page of large projects keeps none of them: the pages
// a search has passed cost nothing, and the call ends with the project not found.
TEST(MemoryBound, AProjectLookupKeepsNoPageItPassed) {
  fixtures::FakeTracker tracker;
  tracker.answer_by([](const fixtures::RecordedRequest& request) {
    return fixtures::reply(
        200, page_of_large_records(request, "description", LARGE_TEXT, R"("shortName":"S",)"));
  });
  auto server = start_against(tracker);
  ASSERT_TRUE(complete_handshake(*server));
  ASSERT_TRUE(server->send_line(
      tool_call_request(0, "create_issue", R"({"project_short_name":"X","summary":"s"})")));
  const auto replies = read_replies(*server, 1);
  ASSERT_TRUE(replies[0].has_value());
  EXPECT_EQ(replies[0]->error, "project 'X' not found");
  EXPECT_EQ(tracker.requests().size(), LARGE_PAGES + 1);
  ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
  expect_clean_end(*server);
}

// Under a bound on its address space, a call whose memory runs out fails alone: the comment
// sent beside it is answered, and the server serves on.
TEST(MemoryBound, ACallOutOfMemoryFailsAloneAndTheServerServesOn) {
  // A sanitizer's shadow memory takes more address space than any useful bound.
  if (!MEMORY_MEASURED) GTEST_SKIP() << "address space is not bounded under a sanitizer";
  // 28,000 users of about 1 KB: an answer within every bound, a body of 30 MB.
  constexpr int USERS = 28'000;
  const auto users = std::make_shared<std::string>();
  {
    std::string body = "[";
    const std::string name(1000, 'n');
    for (int i = 0; i < USERS; ++i) {
      if (i > 0) body += ',';
      body += R"({"id":"1-)" + std::to_string(i) + R"(","login":"u","fullName":")" + name +
              R"(","email":null,"banned":false})";
    }
    *users = body + "]";
  }
  fixtures::FakeTracker tracker;
  tracker.answer_by([users](const fixtures::RecordedRequest& request) {
    if (request.method == "POST") return fixtures::reply(200, R"({"id":"4-1","text":"note"})");
    return fixtures::reply(200, *users);
  });
  // Room for the server at rest and little more (far less than one body of 61 MB), then room
  // for the body but not for all that is built from it.
  constexpr std::size_t EXTRA_MIB[] = {16, 40, 64};
  for (const std::size_t extra_mib : EXTRA_MIB) {
    SCOPED_TRACE(std::to_string(extra_mib) + " MiB");
    auto server = start_against(tracker);
    ASSERT_TRUE(complete_handshake(*server));
    const auto size_kib = status_kib(server->pid(), "VmSize");
    ASSERT_TRUE(size_kib.has_value());
    const rlim_t bytes = (*size_kib + extra_mib * 1024) * 1024;
    const rlimit limit{.rlim_cur = bytes, .rlim_max = bytes};
    ASSERT_EQ(::prlimit(server->pid(), RLIMIT_AS, &limit, nullptr), 0);
    ASSERT_TRUE(server->send_line(tool_call_request(0, "list_users", R"({"top":28000})")));
    ASSERT_TRUE(server->send_line(
        tool_call_request(1, "add_comment", R"({"issue_id":"P-1","text":"note"})")));
    const auto replies = read_replies(*server, 2);
    ASSERT_TRUE(replies[0].has_value());
    ASSERT_TRUE(replies[1].has_value());
    // The body found no memory, or what the call built from it did not.
    const std::string url = tracker.url(last_get(tracker));
    const std::string out_of_memory[] = {
        "transport error to " + url + ": error decoding response body: out of memory for the body",
        "out of memory: this call was given up"};
    EXPECT_FALSE(replies[0]->result);
    EXPECT_TRUE(std::find(std::begin(out_of_memory), std::end(out_of_memory), replies[0]->error) !=
                std::end(out_of_memory))
        << replies[0]->error.substr(0, 300);
    EXPECT_TRUE(replies[1]->result) << replies[1]->error;
    // The server still answers.
    ASSERT_TRUE(server->send_line(
        tool_call_request(2, "add_comment", R"({"issue_id":"P-1","text":"note"})")));
    const auto after = server->out().read_line(NEXT_REPLY);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->starts_with(R"({"jsonrpc":"2.0","id":2,"result":)")) << *after;
    expect_clean_end(*server);
  }
}

struct UnreadCase {
  std::string_view name;
  int calls;
  std::size_t top;
};

// Without the budget, every call running when the peer stops reading finishes its answer and
// holds it: a few hundred answers of megabytes (20,000 users are a 4 MB answer, 140,000 a 27 MB
// one).
// Where memory is not measured (a sanitizer build, several times slower), fewer calls still show
// that each is answered once.
constexpr UnreadCase UNREAD_CASES[] = {
    {"many answers of 4 MB", MEMORY_MEASURED ? 600 : 100, 20'000},
    {"fewer answers of 27 MB", MEMORY_MEASURED ? 20 : 6, 140'000},
};

// The calls that are running when the peer stops reading have all started already: without the
// pause of their transfers past the budget, every one of them would read its body and build its
// answer.
TEST(MemoryBound, APeerThatStopsReadingWhileLargeAnswersPileUp) {
  for (const UnreadCase& c : UNREAD_CASES) {
    SCOPED_TRACE(c.name);
    fixtures::FakeTracker tracker;
    tracker.script("GET", users_target(c.top), {fixtures::reply(200, users_body(c.top))});
    auto server = start_against(tracker);
    ASSERT_TRUE(complete_handshake(*server));
    BackgroundSender sender(*server, list_users_calls(c.calls, c.top));
    // Nothing is read until the server has taken in what it will, then everything is.
    wait_until_tracker_idle(tracker);
    ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
    const auto replies = read_replies(*server, c.calls);
    // Whether a call of this size meets its tracker deadline depends on the machine's load
    // (reading peer or not), so only the one reply per call is held to.
    EXPECT_EQ(answered(replies), static_cast<std::size_t>(c.calls));
    EXPECT_TRUE(sender.join());
    ASSERT_NO_FATAL_FAILURE(expect_peak_within_bound(*server));
    expect_clean_end(*server);
  }
}

}  // namespace
}  // namespace e2e
