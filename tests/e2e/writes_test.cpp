// Writing tools of the built server behind a tracker that closes each connection after its
// answer without saying so: every change is made exactly once and reported done.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/paged_list.h"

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

// One of the seven tools whose change is their only request and whose answer is a confirmation:
// its arguments, the request it sends and the members of the confirmation, as they stand in the
// pretty text (values as JSON).
struct ChangeCall {
  std::string_view tool;
  std::string_view arguments;
  std::string_view target;
  std::vector<std::pair<std::string_view, std::string_view>> confirmation;
};

const std::vector<ChangeCall>& change_calls() {
  static const std::vector<ChangeCall> calls = {
      {"add_comment",
       R"({"issue_id":"P-1","text":"hi"})",
       COMMENTS,
       {{"ok", "true"}, {"issue_id", R"("P-1")"}}},
      {"apply_command",
       R"({"issue_id":"P-1","command":"tag Star"})",
       "/api/commands",
       {{"ok", "true"}, {"issue_id", R"("P-1")"}, {"command", R"("tag Star")"}}},
      {"set_issue_sprint",
       R"({"issue_id":"P-1","board_name":"Team","sprint_name":"S1"})",
       "/api/commands",
       {{"ok", "true"}, {"issue_id", R"("P-1")"}, {"board", R"("Team")"}, {"sprint", R"("S1")"}}},
      {"add_work_item",
       R"({"issue_id":"P-1","minutes":5,"description":"d"})",
       "/api/issues/P-1/timeTracking/workItems?fields=date,duration(minutes),author(login),text",
       {{"ok", "true"}, {"issue_id", R"("P-1")"}, {"minutes", "5"}}},
      {"delete_issue",
       R"({"issue_id":"P-1"})",
       "/api/issues/P-1",
       {{"ok", "true"}, {"deleted_issue_id", R"("P-1")"}}},
      {"delete_work_item",
       R"({"issue_id":"P-1","work_item_id":"7-1"})",
       "/api/issues/P-1/timeTracking/workItems/7-1",
       {{"ok", "true"}, {"deleted_work_item_id", R"("7-1")"}}},
      {"delete_article",
       R"({"id":"A-1"})",
       "/api/articles/A-1",
       {{"ok", "true"}, {"deleted_article_id", R"("A-1")"}}},
  };
  return calls;
}

// A text as it stands inside a JSON string of the response line (the texts here hold no other
// character that needs escaping).
std::string in_line(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

std::string confirmation_line(int id, const ChangeCall& call) {
  std::string text = "{";
  for (const auto& [key, value] : call.confirmation) {
    if (text.size() > 1) text += ',';
    text += "\n  \"" + std::string(key) + "\": " + std::string(value);
  }
  text += "\n}";
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"result":{"content":[{"type":"text","text":")" + in_line(text) +
         R"("}],"isError":false}})";
}

std::string error_line(int id, const std::string& message) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"error":{"code":-32603,"message":")" + in_line(message) + R"("}})";
}

std::string call_line(int id, std::string_view tool, std::string_view arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":")" + std::string(tool) + R"(","arguments":)" +
         std::string(arguments) + "}}";
}

// The replies of calls in flight at once, by id; an id left unanswered within the bound stays
// empty.
std::vector<std::string> replies_by_id(ChildProcess& server, std::size_t count,
                                       std::chrono::milliseconds bound) {
  std::vector<std::string> replies(count);
  const std::string prefix = R"({"jsonrpc":"2.0","id":)";
  for (std::size_t i = 0; i < count; ++i) {
    const auto line = server.out().read_line(bound);
    if (!line || !line->starts_with(prefix)) break;
    const auto id = static_cast<std::size_t>(std::stoul(line->substr(prefix.size())));
    if (id < count) replies[id] = *line;
  }
  return replies;
}

// What each kind of tracker makes every change say: done only on the tracker's own answer, "may
// have been made" when the whole request went out and nothing answered it, and nothing about a
// change when it cannot have gone out (nothing listens). Each tracker's server takes the seven
// calls at once.
TEST(WritesEndToEnd, EachChangeIsReportedAsTheTrackersAnswerShowsIt) {
  const std::string page = "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n";
  const std::string may_have =
      "; the whole request was sent and no answer came, so the change may have been made: check "
      "before repeating it";
  const auto not_from_api = [](std::string_view reason) {
    return [reason](const std::string& url) {
      return "the answer from " + url + " did not come from the tracker's API (HTTP 200, " +
             std::string(reason) + "), so the change was probably not made";
    };
  };
  const auto sending = [](const std::string& url) {
    return "transport error to " + url + ": error sending request for url (" + url + ")";
  };
  struct TrackerCase {
    std::string_view name;
    std::optional<fixtures::Answer> answer;                    // none: nothing listens
    std::function<std::string(const std::string& url)> error;  // none: the change is done
  };
  const TrackerCase cases[] = {
      {"login page", fixtures::reply(200, page).with_header("Content-Type", "text/html"),
       not_from_api("Content-Type text/html")},
      {"page of no type", fixtures::reply(200, page), not_from_api("a body that is not JSON")},
      {"JSON answer", fixtures::reply(200, R"({"$type":"Entity"})"), nullptr},
      {"empty answer", fixtures::reply(200), nullptr},
      {"closes after the request", fixtures::closed_before_head(),
       [&](const std::string& url) { return sending(url) + may_have; }},
      {"answers after 11 s", fixtures::reply(200, "{}").after(std::chrono::milliseconds(11000)),
       [&](const std::string& url) { return sending(url) + may_have; }},
      {"refuses the connection", std::nullopt, sending},
  };
  struct Running {
    std::unique_ptr<fixtures::FakeTracker> tracker;
    std::string base_url;
    std::unique_ptr<ChildProcess> server;
  };
  const fixtures::RefusingPort refusing;
  std::vector<Running> running;
  for (const TrackerCase& c : cases) {
    Running r;
    if (c.answer) {
      r.tracker = std::make_unique<fixtures::FakeTracker>();
      r.tracker->answer_always(*c.answer);
      r.base_url = r.tracker->base_url();
    } else {
      r.base_url = refusing.url("");
    }
    r.server = start_plovane(Launch{}.with("YOUTRACK_BASE_URL", r.base_url).with("PLV_LOG", ""));
    ASSERT_TRUE(complete_handshake(*r.server));
    std::string lines;
    for (std::size_t i = 0; i < change_calls().size(); ++i) {
      const ChangeCall& call = change_calls()[i];
      lines += call_line(static_cast<int>(i), call.tool, call.arguments) + "\n";
    }
    ASSERT_TRUE(r.server->write(lines));
    running.push_back(std::move(r));
  }
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const TrackerCase& c = cases[k];
    Running& r = running[k];
    const auto replies =
        replies_by_id(*r.server, change_calls().size(), std::chrono::milliseconds(30000));
    for (std::size_t i = 0; i < change_calls().size(); ++i) {
      const ChangeCall& call = change_calls()[i];
      SCOPED_TRACE(std::string(c.name) + ": " + std::string(call.tool));
      const int id = static_cast<int>(i);
      const std::string url = r.base_url + std::string(call.target);
      EXPECT_EQ(replies[i], c.error ? error_line(id, c.error(url)) : confirmation_line(id, call));
    }
    // Each change went out once (set_issue_sprint and apply_command share their target).
    if (r.tracker) {
      EXPECT_EQ(r.tracker->requests().size(), change_calls().size());
    }
    r.server->close_input();
    EXPECT_EQ(r.server->wait(PROMPTLY), exited_with(0));
  }
}

// The tracker made the issue and answered with it, but its text passes the limit on texts (a
// quote is two bytes in the body and four in the text): the call fails saying the issue was
// probably made, so that it is not made twice.
TEST(WritesEndToEnd, ACreatedIssueWhoseTextCannotBeWrittenWasProbablyMade) {
  constexpr std::size_t QUOTES = std::size_t{17} << 20;
  std::string body = R"({"idReadable":"P-1","summary":")";
  body.reserve(body.size() + 2 * QUOTES + 2);
  for (std::size_t i = 0; i < QUOTES; ++i) body += "\\\"";
  body += R"("})";
  fixtures::FakeTracker tracker;
  tracker.script("GET",
                 fixtures::page_target("/api/admin/projects?fields=id,shortName,name,description,"
                                       "archived,leader(id,login,fullName,email,banned)",
                                       0),
                 {fixtures::reply(200, R"([{"id":"0-1","shortName":"P"}])")});
  const std::string create =
      "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,"
      "presentation,name))";
  tracker.script("POST", create, {fixtures::reply(200, std::move(body))});
  auto server =
      start_plovane(Launch{}.with("YOUTRACK_BASE_URL", tracker.base_url()).with("PLV_LOG", ""));
  ASSERT_TRUE(complete_handshake(*server));
  server->send_line(call_line(2, "create_issue", R"({"project_short_name":"P","summary":"S"})"));
  const auto line = server->out().read_line(std::chrono::milliseconds(60000));
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, error_line(2,
                              "result text exceeds the limit of 64 MiB; the tracker accepted the "
                              "request, so the change was probably made: check before repeating "
                              "it"))
      << line->substr(0, 300);
  const auto requests = tracker.take_requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method + " " + requests[1].target, "POST " + create);
  server->close_input();
  EXPECT_EQ(server->wait(PROMPTLY), exited_with(0));
}

}  // namespace
}  // namespace e2e
