/*
 * Drives each catalogue route through its handler against a fake tracker and checks how each route
 * reads its arguments. The fixture builds a server whose client talks to the fake, looks a tool up
 * in that server's catalogue, runs the handler's future on one io_context, and hands the outcome
 * to expect_outcome, which also drains the fake's recorded requests. One table has a row per tool
 * for a call without arguments; the other has chosen argument objects per tool. Two more tests
 * script a single reply and check that a body's result text, or its error, reaches the caller.
 */
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "src/server/tool_catalogue.h"
#include "src/server/tracker_server.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"

namespace plovane {
namespace {

namespace json = plv::json;

// Marks a call whose arguments were read: the route formed the running future and the body ran.
constexpr std::string_view RUNS = "runs";

// What a call without arguments gives, tool by tool in registration order: the reason of its
// -32602, or RUNS.
struct AbsentCase {
  std::string_view tool;
  // Either RUNS, compared by value in expect_outcome, or the exact text that must follow "failed
  // to deserialize parameters: " in the error message.
  std::string_view outcome;
};

// Rows follow registration order, not the sorted listing; the order does not matter, since the
// test checks the row count against list_tools and looks each tool up by name. Tools that take no
// fields, or only optional ones, run; the others name a required field their type lacks, for
// example `issue_id` for get_issue.
constexpr AbsentCase ABSENT_CASES[] = {
    {"search_issues", RUNS},
    {"get_issue", "missing field `issue_id`"},
    {"create_issue", "missing field `project_short_name`"},
    {"update_issue", "missing field `issue_id`"},
    {"delete_issue", "missing field `issue_id`"},
    {"apply_command", "missing field `issue_id`"},
    {"get_issue_activities", "missing field `issue_id`"},
    {"list_issue_custom_fields", "missing field `issue_id`"},
    {"list_issue_attachments", "missing field `issue_id`"},
    {"list_link_types", RUNS},
    {"list_comments", "missing field `issue_id`"},
    {"add_comment", "missing field `issue_id`"},
    {"list_work_items", "missing field `issue_id`"},
    {"add_work_item", "missing field `issue_id`"},
    {"delete_work_item", "missing field `issue_id`"},
    {"list_projects", RUNS},
    {"get_project", "missing field `short_name`"},
    {"list_project_states", "missing field `short_name`"},
    {"list_project_vcs_processors", "missing field `short_name`"},
    {"list_articles", RUNS},
    {"get_article", "missing field `id`"},
    {"create_article", "missing field `project_short_name`"},
    {"update_article", "missing field `id`"},
    {"delete_article", "missing field `id`"},
    {"list_boards", RUNS},
    {"list_sprints", "missing field `board_name`"},
    {"set_issue_sprint", "missing field `issue_id`"},
    {"get_current_user", RUNS},
    {"list_users", RUNS},
    {"get_user", "missing field `login`"},
};

// Each tool with the least it accepts, and with what its own argument type refuses next: the
// route reads with the tool's type, not a neighbour's.
struct ArgumentsCase {
  std::string_view tool;
  // A JSON object text; call() fails the test if it does not parse to an object.
  std::string_view arguments;
  std::string_view outcome;
};

// Unknown keys are skipped, such as search_issues' `x` and list_projects' nested array, so only a
// known field of the wrong type or a missing required field is refused. Keys match
// case-sensitively, so `Issue_Id` leaves `issue_id` missing. In add_work_item's first row, the
// boolean `minutes` is the expected error even though `issue_id` is also absent. Limits come from
// the field's type: `-1` is out of range for u32, and `1.0` is a float, not an integer.
constexpr ArgumentsCase ARGUMENTS_CASES[] = {
    {"search_issues", R"({"top": 10, "x": 1, "skip": true})",
     "invalid type: boolean `true`, expected u32"},
    {"get_issue", R"({"issue_id": ""})", RUNS},
    {"get_issue", R"({"Issue_Id": "PROJ-1"})", "missing field `issue_id`"},
    {"create_issue", R"({"project_short_name": "P"})", "missing field `summary`"},
    {"create_issue", R"({"project_short_name": "P", "summary": "s"})", RUNS},
    {"update_issue", R"({"issue_id": "PROJ-123", "summary": null})", RUNS},
    {"delete_issue", R"({"issue_id": "PROJ-1"})", RUNS},
    {"apply_command", R"({"issue_id": "PROJ-1"})", "missing field `command`"},
    {"apply_command", R"({"issue_id": "PROJ-1", "command": "State Fixed"})", RUNS},
    {"get_issue_activities", R"({"issue_id": "PROJ-1", "limit": 1.0})",
     "invalid type: floating point `1.0`, expected u32"},
    {"get_issue_activities", R"({"issue_id": "PROJ-1"})", RUNS},
    {"list_issue_custom_fields", R"({"issue_id": "PROJ-1"})", RUNS},
    {"list_issue_attachments", R"({"issue_id": "PROJ-1"})", RUNS},
    {"list_link_types", R"({"anything": [1]})", RUNS},
    {"list_comments", R"({"issue_id": "PROJ-1"})", RUNS},
    {"add_comment", R"({"issue_id": "PROJ-1"})", "missing field `text`"},
    {"add_comment", R"({"issue_id": "PROJ-1", "text": ""})", RUNS},
    {"list_work_items", R"({"issue_id": "PROJ-1"})", RUNS},
    {"add_work_item", R"({"minutes": true})", "invalid type: boolean `true`, expected u32"},
    {"add_work_item", R"({"issue_id": "PROJ-123", "minutes": 5})", "missing field `description`"},
    {"add_work_item", R"({"issue_id": "P-1", "minutes": 0, "description": "d"})", RUNS},
    {"delete_work_item", R"({"issue_id": "P-1"})", "missing field `work_item_id`"},
    {"delete_work_item", R"({"issue_id": "P-1", "work_item_id": "1-2"})", RUNS},
    {"list_projects", R"({"verbose": true, "x": [1, {"y": null}]})", RUNS},
    {"get_project", R"({"short_name": "PROJ"})", RUNS},
    {"list_project_states", R"({"short_name": "PROJ"})", RUNS},
    {"list_project_vcs_processors", R"({"short_name": "PROJ"})", RUNS},
    {"list_articles", R"({"top": -1})", "invalid value: integer `-1`, expected u32"},
    {"get_article", R"({"id": "PROJ-A-1"})", RUNS},
    {"create_article", R"({"project_short_name": "P"})", "missing field `summary`"},
    {"create_article", R"({"project_short_name": "P", "summary": "s"})", RUNS},
    {"update_article", R"({"id": "PROJ-A-1", "content": null})", RUNS},
    {"delete_article", R"({"id": "PROJ-A-1"})", RUNS},
    {"list_boards", R"({"board_name": 1})", RUNS},
    {"list_sprints", R"({"board_name": "Board"})", RUNS},
    {"set_issue_sprint", R"({"issue_id": "P-1", "board_name": "B"})",
     "missing field `sprint_name`"},
    {"set_issue_sprint", R"({"issue_id": "P-1", "board_name": "B", "sprint_name": "S"})", RUNS},
    {"get_current_user", R"({"login": null})", RUNS},
    {"list_users", R"({"top": true})", "invalid type: boolean `true`, expected u32"},
    {"get_user", R"({"login": 7})", "invalid type: integer `7`, expected a string"},
};

// A server whose client talks to the fake tracker. Unscripted requests get the fake's 404, which
// is never retried, so any body ends promptly whatever it asks for.
class CallRoutes : public testing::Test {
 protected:
  // Declared before server_ so it is constructed first, because server_'s initializer reads
  // tracker_.base_url().
  fixtures::FakeTracker tracker_;
  std::shared_ptr<const TrackerServer> server_ = std::make_shared<const TrackerServer>(
      TrackerServer{.client = tessaly::client::TrackerClient::create(tracker_.base_url(), "t"),
                    .catalogue = build_tool_catalogue()});
  // The context each call's future runs on; call() does not return until fixtures::run either
  // gives an outcome or gives nothing.
  asio::io_context io_;

  // The call's outcome; `arguments` is a JSON object text, or nothing for a call without them.
  CallOutcome call(std::string_view tool, std::optional<std::string_view> arguments) {
    // Stays empty when no argument text is given, so the handler sees absent arguments rather than
    // an empty object.
    std::optional<json::Object> object;
    if (arguments) {
      auto parsed = json::parse(*arguments);
      // A parse failure or a non-object value means a bad table row, not a route outcome, so it is
      // returned with code 0, which no expectation uses.
      if (!parsed || !parsed->is_object()) {
        ADD_FAILURE() << "test arguments are not an object: " << *arguments;
        return std::unexpected(plv::mcp::ProtocolError{0, "bad test input"});
      }
      object = std::move(parsed->as_object());
    }
    // Looked up by exact name in the server's own catalogue, the same one whose list_tools size
    // the first test counts.
    const CatalogueEntry* entry = server_->catalogue.lookup_tool(tool);
    if (entry == nullptr) {
      ADD_FAILURE() << "no tool " << tool;
      return std::unexpected(plv::mcp::ProtocolError{0, "no such tool"});
    }
    // The invocation carries the server's shared client, so any request the body sends goes to the
    // fake tracker and is recorded there.
    auto outcome = fixtures::run(io_, entry->handler({.tool_name = std::string(tool),
                                                      .arguments = std::move(object),
                                                      .client = server_->client}));
    // An empty optional from fixtures::run becomes a failed test and an error, so a route that
    // never finishes cannot pass as RUNS.
    if (!outcome) {
      ADD_FAILURE() << tool << " never completed";
      return std::unexpected(plv::mcp::ProtocolError{0, "never completed"});
    }
    return std::move(*outcome);
  }

  // Checks one outcome against a table's expectation: an argument error is the exact -32602 and
  // sends nothing; a call that runs gives a result or the -32603 of a failure in the body.
  void expect_outcome(const CallOutcome& outcome, std::string_view expected) {
    // Drained before any check, so each case leaves an empty log for the next one; otherwise
    // requests sent by a RUNS case would be counted against a later argument-error case.
    const auto requests = tracker_.take_requests();
    if (expected == RUNS) {
      // A RUNS body can still fail, because unscripted requests get the fake's 404, so only the
      // error's code is checked, and any success passes.
      if (!outcome) {
        EXPECT_EQ(outcome.error().code, -32603) << outcome.error().message;
      }
      return;
    }
    // The streamed message is built only when the assertion fails, which is exactly when outcome
    // holds a value, so the dereference is only reached then.
    ASSERT_FALSE(outcome) << json::to_compact(outcome->to_value());
    EXPECT_EQ(outcome.error(),
              (plv::mcp::ProtocolError{
                  -32602, "failed to deserialize parameters: " + std::string(expected)}));
    // Likewise, front() is evaluated only when the expectation fails, so it is only called on a
    // non-empty list.
    EXPECT_TRUE(requests.empty()) << requests.front().target;
  }
};

TEST_F(CallRoutes, EveryToolWithoutArgumentsRunsOrNamesItsFirstRequiredField) {
  // The counts must match, so a tool added to the catalogue without a row here stops the test
  // before any call.
  ASSERT_EQ(server_->catalogue.list_tools().size(), std::size(ABSENT_CASES));
  for (const AbsentCase& c : ABSENT_CASES) {
    SCOPED_TRACE(c.tool);
    // A missing arguments member and an empty object must give the same outcome, so each tool is
    // called both ways against its one row.
    expect_outcome(call(c.tool, std::nullopt), c.outcome);
    expect_outcome(call(c.tool, "{}"), c.outcome);
  }
}

TEST_F(CallRoutes, EachRouteReadsItsOwnArgumentType) {
  for (const ArgumentsCase& c : ARGUMENTS_CASES) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    expect_outcome(call(c.tool, c.arguments), c.outcome);
  }
}

TEST_F(CallRoutes, TheBodyGetsTheRecordAndItsTextBecomesTheCallResult) {
  // The fake answers only this exact target: `top` becomes $top=3 and `query` "a b" must arrive
  // percent-encoded as a%20b, after the field list.
  const std::string target = "/api/users?fields=id,login,fullName,email,banned&$top=3&query=a%20b";
  tracker_.script("GET", target, {fixtures::reply(200, "[]")});
  // The unknown keys and the null `extra` are ignored, so only `top` and `query` shape the
  // request.
  const CallOutcome outcome =
      call("list_users", R"({"unknown": [1], "top": 3, "query": "a b", "extra": null})");
  ASSERT_TRUE(outcome) << outcome.error().message;
  // The body's JSON text, here "[]", becomes the single text content item, with isError false.
  EXPECT_EQ(json::to_compact(outcome->to_value()),
            R"({"content":[{"type":"text","text":"[]"}],"isError":false})");
  const auto requests = tracker_.take_requests();
  // Exactly one request shows that the route sent nothing beyond the scripted call.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, target);
}

TEST_F(CallRoutes, TheBodysErrorIsPassedOnUnchanged) {
  const std::string target = "/api/users/ghost?fields=id,login,fullName,email,banned";
  // Scripted explicitly with a body, so the whole error message can be checked.
  tracker_.script("GET", target, {fixtures::reply(404, R"({"error":"Not Found"})")});
  const CallOutcome outcome = call("get_user", R"({"login": "ghost"})");
  ASSERT_FALSE(outcome);
  // The -32603 message is built from the status, the full URL from tracker_.url and the reply
  // body, and dispatch must not reword it.
  EXPECT_EQ(outcome.error(),
            (plv::mcp::ProtocolError{
                -32603, "HTTP 404 from " + tracker_.url(target) + R"(: {"error":"Not Found"})"}));
}

}  // namespace
}  // namespace plovane
