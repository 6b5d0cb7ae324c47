/*
 * Tests the agile tools against a scripted fake tracker. Each test scripts replies by method and
 * target, runs a tool body with the fixture's client, then checks the written text and the
 * requests sent. list_boards writes the id and name of each board. list_sprints finds the first
 * board whose name matches exactly and reads its sprints page by page with $top=100.
 * set_issue_sprint rejects blank names and posts one command, and the last test reaches all three
 * tools by name through the catalogue.
 */
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/read_as.h"
#include "src/server/tracker_server.h"
#include "src/tools/agile/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"
#include "tests/tools/tool_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

constexpr std::string_view BOARDS_TARGET = "/api/agiles?fields=id,name&$top=100&$skip=0";
// Two boards are named Team, one carries an extra $type member and one lists name before id, so
// tests can check which board is picked and that only id and name are written.
constexpr std::string_view BOARDS_BODY =
    R"([{"name": "Team", "id": "1-1", "$type": "Agile"}, {"id": "1-2", "name": "Team"},)"
    R"( {"id": "1-3", "name": "Ops"}])";

// For board 1-3 and skip 100 this gives
// /api/agiles/1-3/sprints?fields=id,name,isCurrent,start,finish&$top=100&$skip=100.
std::string sprints_target(std::string_view board_id, std::size_t skip) {
  return "/api/agiles/" + std::string(board_id) +
         "/sprints?fields=id,name,isCurrent,start,finish&$top=100&$skip=" + std::to_string(skip);
}

// A JSON array of count sprints numbered from first: sprint_page(0, 2) gives ids s0 and s1 named
// S0 and S1.
std::string sprint_page(std::size_t first, std::size_t count) {
  std::string page = "[";
  for (std::size_t i = first; i < first + count; ++i) {
    if (i != first) page += ",";
    page += R"({"id": "s)" + std::to_string(i) + R"(", "name": "S)" + std::to_string(i) + "\"}";
  }
  return page + "]";
}

class AgileTools : public ToolTest {};

TEST_F(AgileTools, ListBoardsWritesIdAndNameOfEachBoard) {
  // Two replies for one target are used in order: the first call gets an empty list, the second
  // gets the three boards.
  tracker_.script("GET", std::string(BOARDS_TARGET),
                  {reply(200, "[]"), reply(200, std::string(BOARDS_BODY))});
  const ToolText none = run(run_list_boards(*client_));
  // On failure the test stops and shows the tool's error message.
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, "[]");

  const ToolText boards = run(run_list_boards(*client_));
  ASSERT_TRUE(boards) << boards.error().message;
  EXPECT_EQ(*boards,
            "[\n"
            "  {\n"
            "    \"id\": \"1-1\",\n"
            "    \"name\": \"Team\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"1-2\",\n"
            "    \"name\": \"Team\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"1-3\",\n"
            "    \"name\": \"Ops\"\n"
            "  }\n"
            "]");
  // Each call sends one boards request; three boards fit one page, so no second page is asked for.
  EXPECT_EQ(requests(), (std::vector<std::string>(2, "GET " + std::string(BOARDS_TARGET))));
}

TEST_F(AgileTools, ListSprintsWritesTheSprintsOfTheFirstBoardOfThatName) {
  // Only the sprints of 1-1 are scripted, so a request for the second Team board, 1-2, would go
  // unanswered; the first match must win.
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  tracker_.script(
      "GET", sprints_target("1-1", 0),
      {reply(200,
             R"([{"id": "s1", "name": "Sprint 1", "isCurrent": true, "start": 1700000000000,)"
             R"( "finish": 1701209600000, "goal": "ship"}, {"name": "Backlog", "id": "s0"}])")});
  const ToolText text = run(run_list_sprints({.board_name = "Team"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // Members are written as id, name, isCurrent, start, finish, archived: the goal member is
  // dropped, a missing isCurrent becomes false, missing start and finish become null, and archived
  // is false in both.
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"id\": \"s1\",\n"
            "    \"name\": \"Sprint 1\",\n"
            "    \"isCurrent\": true,\n"
            "    \"start\": 1700000000000,\n"
            "    \"finish\": 1701209600000,\n"
            "    \"archived\": false\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"s0\",\n"
            "    \"name\": \"Backlog\",\n"
            "    \"isCurrent\": false,\n"
            "    \"start\": null,\n"
            "    \"finish\": null,\n"
            "    \"archived\": false\n"
            "  }\n"
            "]");
  EXPECT_EQ(requests(), (std::vector<std::string>{"GET " + std::string(BOARDS_TARGET),
                                                  "GET " + sprints_target("1-1", 0)}));
}

TEST_F(AgileTools, ListSprintsReadsEveryPageOfAFullBoard) {
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  // A full page of 100 leads to a request at skip 100, and the empty reply there ends the paging.
  tracker_.script("GET", sprints_target("1-3", 0), {reply(200, sprint_page(0, 100))});
  tracker_.script("GET", sprints_target("1-3", 100), {reply(200, "[]")});
  const ToolText text = run(run_list_sprints({.board_name = "Ops"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // Parses the written text back, so the 100 entries are checked by value rather than as one long
  // string.
  auto written = plv::json::read_text<plv::json::Value>(text->text());
  ASSERT_TRUE(written);
  ASSERT_TRUE(written->is_array());
  const plv::json::Array& sprints = written->as_array();
  ASSERT_EQ(sprints.size(), 100u);
  for (std::size_t i = 0; i < sprints.size(); ++i) {
    const plv::json::Value* id = sprints[i].as_object().find("id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->as_string(), "s" + std::to_string(i));
    EXPECT_EQ(*sprints[i].as_object().find("archived"), plv::json::Value(false));
  }
  EXPECT_EQ(requests(), (std::vector<std::string>{"GET " + std::string(BOARDS_TARGET),
                                                  "GET " + sprints_target("1-3", 0),
                                                  "GET " + sprints_target("1-3", 100)}));
}

TEST_F(AgileTools, ListSprintsFailsForANameThatMatchesNoBoardExactly) {
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  // Matching is exact: another letter case, a trailing or leading space, or an empty name finds no
  // board.
  for (const std::string_view name : {"team", "Team ", " Ops", ""}) {
    SCOPED_TRACE(name);
    const ToolText text = run(run_list_sprints({.board_name = std::string(name)}, *client_));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(),
              (plv::mcp::ProtocolError{-32603, "board '" + std::string(name) + "' not found"}));
    // No sprints request follows a failed lookup.
    EXPECT_EQ(requests(), std::vector<std::string>{"GET " + std::string(BOARDS_TARGET)});
  }
}

TEST_F(AgileTools, ListSprintsFailsWholeWhenAPageFails) {
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  tracker_.script("GET", sprints_target("1-1", 0), {reply(200, sprint_page(0, 100))});
  // A failure on the second page fails the whole call, with no partial list; the message gives the
  // status, the full URL and the reply body.
  tracker_.script("GET", sprints_target("1-1", 100), {reply(400, "bad skip")});
  const ToolText text = run(run_list_sprints({.board_name = "Team"}, *client_));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{
                              -32603, "HTTP 400 from " + tracker_.url(sprints_target("1-1", 100)) +
                                          ": bad skip"}));
}

struct CheckCase {
  std::string_view what;
  SetSprintArgs args;
  std::string_view message;
};

TEST_F(AgileTools, SetIssueSprintFailsOnBlankNamesAndSendsNothing) {
  const CheckCase cases[] = {
      {"both names blank",
       {.issue_id = "A-1", .board_name = " ", .sprint_name = ""},
       "board name is required"},
      {"blank sprint",
       {.issue_id = "A-1", .board_name = "Team", .sprint_name = "\t"},
       "sprint name is required"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolText text = run(run_set_issue_sprint(c.args, *client_));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, std::string(c.message)}));
    // The checks run before any request is made.
    EXPECT_TRUE(requests().empty());
  }
}

struct CommandCase {
  std::string_view what;
  SetSprintArgs args;
  std::string_view body;
  std::string_view text;
};

TEST_F(AgileTools, SetIssueSprintSendsOneCommandAndEchoesTheArgumentsAsGiven) {
  // Names are sent and echoed exactly as given, untrimmed, and a blank issue id is not rejected;
  // the command query puts the board and sprint names in braces.
  const CommandCase cases[] = {
      {"plain names",
       {.issue_id = "A-1", .board_name = "Team", .sprint_name = "Sprint 2"},
       R"({"query":"Board {Team} {Sprint 2}","issues":[{"idReadable":"A-1"}]})",
       "{\n"
       "  \"ok\": true,\n"
       "  \"issue_id\": \"A-1\",\n"
       "  \"board\": \"Team\",\n"
       "  \"sprint\": \"Sprint 2\"\n"
       "}"},
      {"untrimmed names, blank issue id",
       {.issue_id = " ", .board_name = "Team ", .sprint_name = " S1"},
       R"({"query":"Board {Team } { S1}","issues":[{"idReadable":" "}]})",
       "{\n"
       "  \"ok\": true,\n"
       "  \"issue_id\": \" \",\n"
       "  \"board\": \"Team \",\n"
       "  \"sprint\": \" S1\"\n"
       "}"},
  };
  tracker_.script("POST", "/api/commands", {reply(200, "{}")});
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolText text = run(run_set_issue_sprint(c.args, *client_));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, c.text);
    // take_requests gives the sent requests with their bodies, so the command body can be
    // compared.
    const auto sent = tracker_.take_requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "POST /api/commands");
    EXPECT_EQ(sent[0].body, c.body);
  }
}

TEST_F(AgileTools, SetIssueSprintReportsTheTrackersRefusal) {
  // The tracker's status and body go into the error message unchanged.
  tracker_.script("POST", "/api/commands", {reply(400, R"({"error":"Unknown sprint"})")});
  const ToolText text = run(run_set_issue_sprint(
      {.issue_id = "A-1", .board_name = "Team", .sprint_name = "S9"}, *client_));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(),
            (plv::mcp::ProtocolError{-32603, "HTTP 400 from " + tracker_.url("/api/commands") +
                                                 R"(: {"error":"Unknown sprint"})"}));
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(AgileTools, TheCatalogueRoutesEachToolToItsBody) {
  // Builds a server from the fixture's client and the full catalogue, then calls each tool by name
  // through its handler with arguments parsed from JSON text.
  auto server = std::make_shared<const TrackerServer>(
      TrackerServer{.client = client_, .catalogue = build_tool_catalogue()});
  tracker_.script("GET", std::string(BOARDS_TARGET), {reply(200, std::string(BOARDS_BODY))});
  tracker_.script("GET", sprints_target("1-3", 0), {reply(200, "[]")});
  tracker_.script("POST", "/api/commands", {reply(200, "{}")});
  struct RouteCase {
    std::string_view tool;
    std::string_view arguments;
    std::string_view last_request;
  };
  const RouteCase cases[] = {
      {"list_boards", "{}", "GET /api/agiles?fields=id,name&$top=100&$skip=0"},
      {"list_sprints", R"({"board_name":"Ops"})",
       "GET /api/agiles/1-3/sprints?fields=id,name,isCurrent,start,finish&$top=100&$skip=0"},
      {"set_issue_sprint", R"({"issue_id":"A-1","board_name":"Ops","sprint_name":"S1"})",
       "POST /api/commands"},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.tool);
    const CatalogueEntry* entry = server->catalogue.lookup_tool(c.tool);
    ASSERT_NE(entry, nullptr);
    auto arguments = plv::json::read_text<plv::json::Value>(c.arguments);
    ASSERT_TRUE(arguments);
    std::optional<CallOutcome> outcome =
        fixtures::run(io_, entry->handler({.tool_name = std::string(c.tool),
                                           .arguments = std::move(arguments->as_object()),
                                           .client = client_}));
    // Checks first that the run produced an outcome, then that the call itself succeeded.
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(*outcome) << outcome->error().message;
    const std::vector<std::string> sent = requests();
    ASSERT_FALSE(sent.empty());
    // list_sprints fetches the boards first, so only the last request shows each tool's own call.
    EXPECT_EQ(sent.back(), c.last_request);
  }
}

}  // namespace
}  // namespace plovane::tools
