// An empty id would leave an empty path segment and aim the request at the collection (a DELETE
// of "/api/issues/", a POST that creates). Every id argument of every tool is refused before any
// request, and so is an id that the tracker itself sent empty before it is used in a path.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "src/server/tool_catalogue.h"
#include "src/server/tracker_server.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/recorded_requests.h"
#include "tests/fixtures/run.h"

namespace plovane {
namespace {

namespace json = plv::json;
using fixtures::reply;

// The names under which the tools take an id of the tracker's.
const std::set<std::string_view> ID_ARGUMENTS = {"issue_id", "id", "work_item_id", "login"};

// One id argument of one tool set to "", the others valid, and the call's exact error.
struct EmptyIdCase {
  // Catalogue name the call is routed by.
  std::string_view tool;
  // Schema property left empty; with tool, it is the pair the coverage test looks for in the
  // catalogue.
  std::string_view argument;
  // JSON text that call() parses; it must be an object, or the case fails as bad test input.
  std::string_view arguments;
  // Message expected alongside code -32603.
  std::string_view error;
};

// Shared by every issue_id row; the work_item_id and login rows carry their own messages.
constexpr std::string_view ISSUE = "issue id is required";
constexpr std::string_view ARTICLE = "article id is required";

// Each (tool, argument) pair appears once, and delete_work_item appears twice because it takes two
// ids. The row count must equal the number of id properties found across the catalogue's schemas.
constexpr EmptyIdCase EMPTY_ID_CASES[] = {
    {"get_issue", "issue_id", R"({"issue_id": ""})", ISSUE},
    {"update_issue", "issue_id", R"({"issue_id": "", "summary": "S"})", ISSUE},
    {"delete_issue", "issue_id", R"({"issue_id": ""})", ISSUE},
    {"apply_command", "issue_id", R"({"issue_id": "", "command": "State Fixed"})", ISSUE},
    {"get_issue_activities", "issue_id", R"({"issue_id": "", "limit": 5})", ISSUE},
    {"list_issue_custom_fields", "issue_id", R"({"issue_id": ""})", ISSUE},
    {"list_issue_attachments", "issue_id", R"({"issue_id": ""})", ISSUE},
    {"list_comments", "issue_id", R"({"issue_id": ""})", ISSUE},
    {"add_comment", "issue_id", R"({"issue_id": "", "text": "hi"})", ISSUE},
    {"list_work_items", "issue_id", R"({"issue_id": ""})", ISSUE},
    {"add_work_item", "issue_id", R"({"issue_id": "", "minutes": 5, "description": "d"})", ISSUE},
    {"delete_work_item", "issue_id", R"({"issue_id": "", "work_item_id": "1-2"})", ISSUE},
    {"delete_work_item", "work_item_id", R"({"issue_id": "P-1", "work_item_id": ""})",
     "work item id is required"},
    {"get_article", "id", R"({"id": ""})", ARTICLE},
    {"update_article", "id", R"({"id": "", "summary": "S"})", ARTICLE},
    {"delete_article", "id", R"({"id": ""})", ARTICLE},
    {"set_issue_sprint", "issue_id", R"({"issue_id": "", "board_name": "B", "sprint_name": "S"})",
     ISSUE},
    {"get_user", "login", R"({"login": ""})", "login is required"},
};

// The project lookup's first page; each project case expects this exact target as its only
// request.
constexpr std::string_view PROJECTS =
    "/api/admin/projects?fields=id,shortName,name,description,archived,"
    "leader(id,login,fullName,email,banned)&$top=100&$skip=0";
constexpr std::string_view BOARDS = "/api/agiles?fields=id,name&$top=100&$skip=0";
// search_issues is called with no arguments, so its expected target ends with an empty query
// value.
constexpr std::string_view SEARCH =
    "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,"
    "name)),assignee(fullName,login)&query=";

// A call whose lookup answers with an empty id: the call's exact error, and the only request.
struct TrackerIdCase {
  std::string_view tool;
  std::string_view arguments;
  std::string_view lookup;  // the one GET the call may make
  // Body scripted for that GET, carrying the empty id.
  std::string_view answer;
  std::string_view error;
};

// A project matching short name "P" but with id "", the id the tool would otherwise put into a
// later path.
constexpr std::string_view NAMELESS_PROJECT = R"([{"id": "", "shortName": "P"}])";
constexpr std::string_view PROJECT_ERROR = "the tracker sent project 'P' with an empty id";

// search_issues gets a good issue ahead of the empty one, so a single empty id anywhere in the
// list fails the whole call.
constexpr TrackerIdCase TRACKER_ID_CASES[] = {
    {"list_project_states", R"({"short_name": "P"})", PROJECTS, NAMELESS_PROJECT, PROJECT_ERROR},
    {"list_project_vcs_processors", R"({"short_name": "P"})", PROJECTS, NAMELESS_PROJECT,
     PROJECT_ERROR},
    {"create_issue", R"({"project_short_name": "P", "summary": "S"})", PROJECTS, NAMELESS_PROJECT,
     PROJECT_ERROR},
    {"create_article", R"({"project_short_name": "P", "summary": "S"})", PROJECTS, NAMELESS_PROJECT,
     PROJECT_ERROR},
    {"list_sprints", R"({"board_name": "B"})", BOARDS, R"([{"id": "", "name": "B"}])",
     "the tracker sent board 'B' with an empty id"},
    {"search_issues", "{}", SEARCH, R"([{"idReadable": "A-1"}, {"idReadable": ""}])",
     "the tracker sent an issue with an empty id"},
};

// A server whose client talks to the fake tracker, and one tools/call through the catalogue.
class EmptyIds : public testing::Test {
 protected:
  // Declared before server_, so base_url() is ready when server_'s initializer runs, since members
  // are initialised in declaration order.
  fixtures::FakeTracker tracker_;
  // Built with the full catalogue, so each call goes through the same handler the server would
  // route to.
  std::shared_ptr<const TrackerServer> server_ = std::make_shared<const TrackerServer>(
      TrackerServer{.client = tessaly::client::TrackerClient::create(tracker_.base_url(), "t"),
                    .catalogue = build_tool_catalogue()});
  asio::io_context io_;

  // Parses the arguments, looks up the tool's handler and drives it on io_ to completion. Each
  // failure in the test's own setup is reported with ADD_FAILURE and returned with code 0, which
  // is distinct from the -32603 tool errors.
  CallOutcome call(std::string_view tool, std::string_view arguments) {
    auto parsed = json::parse(arguments);
    if (!parsed || !parsed->is_object()) {
      ADD_FAILURE() << "test arguments are not an object: " << arguments;
      return std::unexpected(plv::mcp::ProtocolError{0, "bad test input"});
    }
    const CatalogueEntry* entry = server_->catalogue.lookup_tool(tool);
    if (entry == nullptr) {
      ADD_FAILURE() << "no tool " << tool;
      return std::unexpected(plv::mcp::ProtocolError{0, "no such tool"});
    }
    // fixtures::run gives an empty optional when the handler never finishes; moving out of parsed
    // is fine because parsed is not read again.
    auto outcome = fixtures::run(io_, entry->handler({.tool_name = std::string(tool),
                                                      .arguments = std::move(parsed->as_object()),
                                                      .client = server_->client}));
    if (!outcome) {
      ADD_FAILURE() << tool << " never completed";
      return std::unexpected(plv::mcp::ProtocolError{0, "never completed"});
    }
    return std::move(*outcome);
  }

  // ASSERT_FALSE returns only from this helper, and the streamed text, evaluated only when the
  // outcome unexpectedly holds a value, shows that success result.
  static void expect_tool_error(const CallOutcome& outcome, std::string_view message) {
    ASSERT_FALSE(outcome) << json::to_compact(outcome->to_value());
    EXPECT_EQ(outcome.error(), (plv::mcp::ProtocolError{-32603, std::string(message)}));
  }
};

// Walks the properties of every listed tool's input schema, and each one named in ID_ARGUMENTS
// must have a row. The equal count then catches rows naming a pair that no tool declares.
TEST_F(EmptyIds, EveryIdArgumentOfEveryToolIsInTheTable) {
  std::set<std::pair<std::string_view, std::string_view>> listed;
  for (const EmptyIdCase& c : EMPTY_ID_CASES) listed.emplace(c.tool, c.argument);
  std::size_t id_arguments = 0;
  for (const ToolDescription& tool : server_->catalogue.list_tools()) {
    const json::Value* properties = tool.input_schema->find("properties");
    // A tool without properties takes no arguments, and so no id.
    if (properties == nullptr) continue;
    for (const auto& [name, schema] : properties->as_object()) {
      if (!ID_ARGUMENTS.contains(name)) continue;
      ++id_arguments;
      EXPECT_TRUE(listed.contains({tool.name, name})) << tool.name << " " << name;
    }
  }
  EXPECT_EQ(id_arguments, std::size(EMPTY_ID_CASES));
}

TEST_F(EmptyIds, AnEmptyIdArgumentIsRefusedAndNothingReachesTheTracker) {
  // Whatever was asked would be answered as if it had gone where it was aimed.
  tracker_.answer_always(reply(200, R"({"idReadable": "A-1", "id": "1", "login": "x"})"));
  // The request lines are checked after each case, so a request from any one tool shows under that
  // tool's trace.
  for (const EmptyIdCase& c : EMPTY_ID_CASES) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    expect_tool_error(call(c.tool, c.arguments), c.error);
    EXPECT_EQ(fixtures::request_lines(tracker_), std::vector<std::string>{});
  }
}

// Only the empty string is refused: a single space passes, is encoded as %20, and stays one
// segment after /api/issues/.
TEST_F(EmptyIds, ABlankIdIsOneSegmentAndIsSent) {
  tracker_.answer_always(reply(200, "{}"));
  const CallOutcome outcome = call("delete_issue", R"({"issue_id": " "})");
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(fixtures::request_lines(tracker_), std::vector<std::string>{"DELETE /api/issues/%20"});
}

// Each case scripts its lookup to return the empty id; the only request line must be that lookup,
// so the id never reaches a follow-up path.
TEST_F(EmptyIds, AnEmptyIdFromTheTrackerFailsTheCallBeforeItIsUsed) {
  for (const TrackerIdCase& c : TRACKER_ID_CASES) {
    SCOPED_TRACE(c.tool);
    // Any request other than the scripted lookup gets an empty list, so a stray follow-up would be
    // answered and then appear in the request lines.
    tracker_.answer_always(reply(200, "[]"));
    tracker_.script("GET", std::string(c.lookup), {reply(200, std::string(c.answer))});
    expect_tool_error(call(c.tool, c.arguments), c.error);
    EXPECT_EQ(fixtures::request_lines(tracker_),
              std::vector<std::string>{"GET " + std::string(c.lookup)});
  }
}

}  // namespace
}  // namespace plovane
