/*
 * Tests the tool routes of the server catalogue without a live tracker. Each call builds a
 * ToolInvocation, runs the entry's handler and drives the returned future to its end on a private
 * io_context. The test then renders the outcome as "code message" or as compact JSON. The cases
 * show each route reading its own argument type before the body runs. Tools whose arguments are
 * read without error reach a body that answers "-32603 not implemented yet", and the rest fail
 * with a -32602 deserialize message. The last test calls the shared argument readers directly on
 * hand-built invocations.
 */
#include "src/server/call_routes.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "src/server/tracker_server.h"

namespace plovane {
namespace {

namespace json = plv::json;

// The coroutine stores the awaited outcome through the pointer, which must outlive the io_context
// run that drives it.
asio::awaitable<void> await_into(ToolFuture future, std::optional<CallOutcome>* outcome) {
  auto result = co_await std::move(future);
  *outcome = std::move(result);
}

// Runs the future to its end on a private io_context.
CallOutcome await_outcome(ToolFuture future) {
  // Each call gets its own io_context; run returns once the detached coroutine and any work it
  // started have finished.
  asio::io_context io;
  std::optional<CallOutcome> outcome;
  asio::co_spawn(io, await_into(std::move(future), &outcome), asio::detached);
  io.run();
  EXPECT_TRUE(outcome.has_value());
  // If the future never completed, the test failure is recorded above and a code-0 error stands in
  // for the missing outcome.
  if (!outcome) return std::unexpected(plv::mcp::ProtocolError{0, "never completed"});
  return std::move(*outcome);
}

// These tools' bodies never reach the tracker, so the client's HTTP side stays unused.
std::shared_ptr<const TrackerServer> offline_server() {
  // The handlers exercised here return before any request, so nothing is ever sent to this
  // address.
  auto client = std::make_shared<const tessaly::client::TrackerClient>("http://127.0.0.1:9",
                                                                       "token", nullptr);
  return std::make_shared<const TrackerServer>(
      TrackerServer{.client = client, .catalogue = build_tool_catalogue()});
}

// "code message" of an error, or the compact call result.
std::string call(const std::shared_ptr<const TrackerServer>& server, std::string_view tool,
                 std::string_view arguments) {
  std::optional<json::Object> object;
  // The word "absent" stands for an invocation with no arguments object at all. Any other text
  // must parse as a JSON object, since the parse result is dereferenced without a check.
  if (arguments != "absent") object = std::move(json::parse(arguments)->as_object());
  // A name missing from the catalogue is reported as text rather than failing, so the message
  // shows up in the comparison.
  const CatalogueEntry* entry = server->catalogue.lookup_tool(tool);
  if (entry == nullptr) return "no such tool";
  auto outcome = await_outcome(entry->handler(ToolInvocation{
      .tool_name = std::string(tool), .arguments = std::move(object), .server = server}));
  // An error renders as its numeric code, a space and its message, for example "-32602 failed to
  // deserialize parameters: missing field `issue_id`".
  if (!outcome) return std::to_string(outcome.error().code) + " " + outcome.error().message;
  return json::to_compact(*outcome);
}

struct RouteCase {
  std::string_view tool;
  std::string_view arguments;
  std::string_view outcome;
};

// Reaching this reply means the arguments were read, since the body runs only after a successful
// read.
constexpr std::string_view UNBUILT = "-32603 not implemented yet";

// Each tool once without arguments and once with the least it accepts: the route reads with
// the tool's own argument type before the body runs.
constexpr RouteCase ROUTE_CASES[] = {
    {"search_issues", "absent", UNBUILT},
    {"get_issue", "absent", "missing field `issue_id`"},
    {"get_issue", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"create_issue", "absent", "missing field `project_short_name`"},
    {"create_issue", R"({"project_short_name": "P", "summary": "s"})", UNBUILT},
    {"update_issue", "absent", "missing field `issue_id`"},
    {"update_issue", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"delete_issue", "absent", "missing field `issue_id`"},
    {"delete_issue", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"apply_command", "absent", "missing field `issue_id`"},
    {"apply_command", R"({"issue_id": "PROJ-1"})", "missing field `command`"},
    {"apply_command", R"({"issue_id": "PROJ-1", "command": "State Fixed"})", UNBUILT},
    {"get_issue_activities", "absent", "missing field `issue_id`"},
    {"get_issue_activities", R"({"issue_id": "PROJ-1", "limit": 1.0})",
     "invalid type: floating point `1.0`, expected u32"},
    {"get_issue_activities", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"list_issue_custom_fields", "absent", "missing field `issue_id`"},
    {"list_issue_custom_fields", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"list_issue_attachments", "absent", "missing field `issue_id`"},
    {"list_issue_attachments", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"list_link_types", R"({"anything": [1]})", UNBUILT},
    {"list_comments", "absent", "missing field `issue_id`"},
    {"list_comments", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"add_comment", "absent", "missing field `issue_id`"},
    {"add_comment", R"({"issue_id": "PROJ-1"})", "missing field `text`"},
    {"add_comment", R"({"issue_id": "PROJ-1", "text": ""})", UNBUILT},
    {"list_work_items", "absent", "missing field `issue_id`"},
    {"list_work_items", R"({"issue_id": "PROJ-1"})", UNBUILT},
    {"add_work_item", "absent", "missing field `issue_id`"},
    {"add_work_item", R"({"issue_id": "P-1", "minutes": 0, "description": "d"})", UNBUILT},
    {"delete_work_item", "absent", "missing field `issue_id`"},
    {"delete_work_item", R"({"issue_id": "P-1"})", "missing field `work_item_id`"},
    {"delete_work_item", R"({"issue_id": "P-1", "work_item_id": "1-2"})", UNBUILT},
    {"list_projects", R"({"verbose": true, "x": [1, {"y": null}]})", UNBUILT},
    {"get_project", "absent", "missing field `short_name`"},
    {"get_project", R"({"short_name": "PROJ"})", UNBUILT},
    {"list_project_states", "absent", "missing field `short_name`"},
    {"list_project_states", R"({"short_name": "PROJ"})", UNBUILT},
    {"list_project_vcs_processors", "absent", "missing field `short_name`"},
    {"list_project_vcs_processors", R"({"short_name": "PROJ"})", UNBUILT},
    {"list_articles", "absent", UNBUILT},
    {"list_articles", R"({"top": -1})", "invalid value: integer `-1`, expected u32"},
    {"get_article", "absent", "missing field `id`"},
    {"get_article", R"({"id": "PROJ-A-1"})", UNBUILT},
    {"create_article", "absent", "missing field `project_short_name`"},
    {"create_article", R"({"project_short_name": "P", "summary": "s"})", UNBUILT},
    {"update_article", "absent", "missing field `id`"},
    {"update_article", R"({"id": "PROJ-A-1", "content": null})", UNBUILT},
    {"delete_article", "absent", "missing field `id`"},
    {"delete_article", R"({"id": "PROJ-A-1"})", UNBUILT},
    {"list_boards", "absent", UNBUILT},
    {"list_sprints", "absent", "missing field `board_name`"},
    {"list_sprints", R"({"board_name": "Board"})", UNBUILT},
    {"set_issue_sprint", "absent", "missing field `issue_id`"},
    {"set_issue_sprint", R"({"issue_id": "P-1", "board_name": "B"})",
     "missing field `sprint_name`"},
    {"set_issue_sprint", R"({"issue_id": "P-1", "board_name": "B", "sprint_name": "S"})", UNBUILT},
    {"get_user", "absent", "missing field `login`"},
    {"get_user", R"({"login": 7})", "invalid type: integer `7`, expected a string"},
    {"list_users", R"({"top": true})", "invalid type: boolean `true`, expected u32"},
};

TEST(CallRoutes, ReadTheirOwnArgumentTypeBeforeTheBodyRuns) {
  const auto server = offline_server();
  for (const RouteCase& c : ROUTE_CASES) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    // Only the not-built reply is compared whole. Every other row gives just the deserializer's
    // message, which gets the -32602 prefix here. For example, "missing field `command`" becomes
    // "-32602 failed to deserialize parameters: missing field `command`".
    const std::string expected =
        c.outcome.starts_with("-32603")
            ? std::string(c.outcome)
            : "-32602 failed to deserialize parameters: " + std::string(c.outcome);
    EXPECT_EQ(call(server, c.tool, c.arguments), expected);
  }
}

TEST(CallRoutes, SharedReadersTakeTheArgumentsOut) {
  // The readers are called with an empty server; only tool_name and arguments are filled in.
  ToolInvocation invocation{.tool_name = "get_project", .arguments = json::Object{}, .server = {}};
  invocation.arguments->append("short_name", "PROJ");
  auto record = read_project_ref_args(invocation);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->short_name, "PROJ");
  // Reading the arguments leaves the tool name of the invocation as it was.
  EXPECT_EQ(invocation.tool_name, "get_project");

  ToolInvocation empty{.tool_name = "get_article", .arguments = std::nullopt, .server = {}};
  // With no arguments object at all, the reader reports the first required field as missing, under
  // the same -32602 code and prefix as the routes.
  auto missing = read_article_id_args(empty);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (plv::mcp::ProtocolError{
                                 -32602, "failed to deserialize parameters: missing field `id`"}));
  // The issue-id reader fails on a missing object as well, without the message being checked here.
  EXPECT_FALSE(read_issue_id_args(empty));
}

}  // namespace
}  // namespace plovane
