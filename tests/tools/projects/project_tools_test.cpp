/*
 * Tests the project tools against a fake tracker whose SetUp scripts a two-project list.
 * get_project picks its project out of that list, while list_project_states and
 * list_project_vcs_processors also go on to a per-project URL built from the project's id 0-1.
 * Each test checks both the rendered text and, through targets(), the exact GETs in order. Further
 * cases cover default values in the rendered output, unmatched short names, tracker and decode
 * failures reported with code -32603, and the catalogue route wrapping the text as a call result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"
#include "src/server/tracker_server.h"
#include "src/tools/projects/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

// First page of the project list, the request every project tool in this file starts with.
constexpr std::string_view LIST =
    "/api/admin/projects?fields=id,shortName,name,description,archived,"
    "leader(id,login,fullName,email,banned)&$top=100&$skip=0";
// Built from the id 0-1, not the short name PROJ, so the tool must resolve PROJ through the list
// before it sends this request.
constexpr std::string_view STATES_OF_0_1 =
    "/api/admin/projects/0-1/customFields?fields=field(name),bundle(values(name,description,"
    "isResolved))&$top=100&$skip=0";
constexpr std::string_view PLUGINS_OF_0_1 =
    "/api/admin/projects/0-1?fields=plugins(vcsIntegrationSettings(processors($type,enabled,path,"
    "server(url))))";

// PROJ carries extras (ringId in the leader, a $type on the project) that the rendering drops; OLD
// has no name or description and a null leader.
constexpr std::string_view PROJECTS = R"([
  {"id": "0-1", "shortName": "PROJ", "name": "Main", "description": "The \"main\" one",
   "archived": false, "leader": {"id": "1-1", "login": "ann", "fullName": "Ann",
   "email": "ann@example.com", "ringId": "r"}, "$type": "Project"},
  {"id": "0-2", "shortName": "OLD", "archived": true, "leader": null}
])";

// Expected rendering of PROJ on its own, in fixed key order; ringId and $type are gone, and
// leader.banned, absent from the input, shows as false.
constexpr std::string_view MAIN_TEXT =
    "{\n"
    "  \"id\": \"0-1\",\n"
    "  \"shortName\": \"PROJ\",\n"
    "  \"name\": \"Main\",\n"
    "  \"description\": \"The \\\"main\\\" one\",\n"
    "  \"archived\": false,\n"
    "  \"leader\": {\n"
    "    \"id\": \"1-1\",\n"
    "    \"login\": \"ann\",\n"
    "    \"fullName\": \"Ann\",\n"
    "    \"email\": \"ann@example.com\",\n"
    "    \"banned\": false\n"
    "  }\n"
    "}";

class ProjectTools : public tessaly::client::TrackerTest {
 protected:
  void SetUp() override {
    // Every test starts with this list; a later script for the same target replaces it, as the
    // empty-list half of the first test shows.
    tracker_.script("GET", std::string(LIST), {reply(200, std::string(PROJECTS))});
  }

  // Takes the recorded requests, fails the test for any method other than GET, and returns their
  // targets in order, so each call sees only the requests made since the last one.
  std::vector<std::string> targets() {
    std::vector<std::string> targets;
    for (const auto& request : tracker_.take_requests()) {
      EXPECT_EQ(request.method, "GET");
      targets.push_back(request.target);
    }
    return targets;
  }
};

TEST_F(ProjectTools, ListProjectsRendersEveryProjectInOrder) {
  const ToolText text = run(run_list_projects(*client_));
  ASSERT_TRUE(text) << text.error().message;
  std::string indented_main;
  // MAIN_TEXT is written for the top level, so inside the array every line after a newline gains
  // two spaces of indent; this lets one constant serve both this test and get_project.
  for (char c : MAIN_TEXT) {
    indented_main += c;
    if (c == '\n') indented_main += "  ";
  }
  // The second element shows that an absent name and description render as "" and that a null
  // leader stays null.
  EXPECT_EQ(*text, "[\n  " + indented_main +
                       ",\n"
                       "  {\n"
                       "    \"id\": \"0-2\",\n"
                       "    \"shortName\": \"OLD\",\n"
                       "    \"name\": \"\",\n"
                       "    \"description\": \"\",\n"
                       "    \"archived\": true,\n"
                       "    \"leader\": null\n"
                       "  }\n"
                       "]");
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(LIST)});

  // Rescripting LIST with an empty array shows that an empty project list renders as "[]".
  tracker_.script("GET", std::string(LIST), {reply(200, "[]")});
  const ToolText none = run(run_list_projects(*client_));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, "[]");
}

// Only the list is requested: get_project matches PROJ inside it and makes no per-project request.
TEST_F(ProjectTools, GetProjectPicksTheProjectFromTheList) {
  const ToolText text = run(run_get_project({.short_name = "PROJ"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, MAIN_TEXT);
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(LIST)});
}

// Only the field named State is rendered, so Priority's values are left out; Done has no
// description and shows "".
TEST_F(ProjectTools, ListProjectStatesRendersAllThreeKeysOfEachValue) {
  tracker_.script("GET", std::string(STATES_OF_0_1), {reply(200, R"([
    {"field": {"name": "Priority"}, "bundle": {"values": [{"name": "High"}]}},
    {"field": {"name": "State"}, "bundle": {"values": [
      {"name": "Open", "description": "Not started", "isResolved": false},
      {"name": "Done", "isResolved": true}
    ]}}
  ])")});
  const ToolText text = run(run_list_project_states({.short_name = "PROJ"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"name\": \"Open\",\n"
            "    \"description\": \"Not started\",\n"
            "    \"isResolved\": false\n"
            "  },\n"
            "  {\n"
            "    \"name\": \"Done\",\n"
            "    \"description\": \"\",\n"
            "    \"isResolved\": true\n"
            "  }\n"
            "]");
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string(LIST), std::string(STATES_OF_0_1)}));
}

TEST_F(ProjectTools, ListProjectVcsProcessorsLeavesAnEmptyTypeOut) {
  // The second processor has a number for $type and a string for enabled: $type is left out,
  // enabled renders as false, and the missing server gives an empty serverUrl. The first processor
  // shows server.url flattened into serverUrl.
  tracker_.script("GET", std::string(PLUGINS_OF_0_1), {reply(200, R"({"plugins":
    {"vcsIntegrationSettings": {"processors": [
      {"$type": "GitLabProcessor", "enabled": true, "path": "group/repo",
       "server": {"url": "https://vcs.example.com"}},
      {"$type": 3, "enabled": "yes", "path": "other"}
    ]}}})")});
  const ToolText text = run(run_list_project_vcs_processors({.short_name = "PROJ"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"$type\": \"GitLabProcessor\",\n"
            "    \"enabled\": true,\n"
            "    \"path\": \"group/repo\",\n"
            "    \"serverUrl\": \"https://vcs.example.com\"\n"
            "  },\n"
            "  {\n"
            "    \"enabled\": false,\n"
            "    \"path\": \"other\",\n"
            "    \"serverUrl\": \"\"\n"
            "  }\n"
            "]");
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string(LIST), std::string(PLUGINS_OF_0_1)}));
}

// A State field whose bundle has no values, and plugins with no VCS settings, both render as "[]"
// rather than as errors.
TEST_F(ProjectTools, ProjectsWithoutStatesOrProcessorsGiveEmptyLists) {
  tracker_.script("GET", std::string(STATES_OF_0_1),
                  {reply(200, R"([{"field": {"name": "State"}, "bundle": {}}])")});
  tracker_.script("GET", std::string(PLUGINS_OF_0_1), {reply(200, R"({"plugins": {}})")});
  const ToolText states = run(run_list_project_states({.short_name = "PROJ"}, *client_));
  const ToolText processors =
      run(run_list_project_vcs_processors({.short_name = "PROJ"}, *client_));
  ASSERT_TRUE(states) << states.error().message;
  ASSERT_TRUE(processors) << processors.error().message;
  EXPECT_EQ(*states, "[]");
  EXPECT_EQ(*processors, "[]");
}

struct FailureCase {
  std::string_view tool;
  std::function<asio::awaitable<ToolText>(const tessaly::client::TrackerClient&)> call;
};

// "proj " differs from PROJ in case and by a trailing space, so the match fails; each tool stops
// after the list request and quotes the name exactly as it was given.
TEST_F(ProjectTools, AProjectKnownOnlyInAnotherCaseFailsAfterOneRequest) {
  const FailureCase cases[] = {
      {"get_project",
       [](const auto& client) { return run_get_project({.short_name = "proj "}, client); }},
      {"list_project_states",
       [](const auto& client) { return run_list_project_states({.short_name = "proj "}, client); }},
      {"list_project_vcs_processors",
       [](const auto& client) {
         return run_list_project_vcs_processors({.short_name = "proj "}, client);
       }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.tool);
    const ToolText text = run(c.call(*client_));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, "project 'proj ' not found"}));
    EXPECT_EQ(targets(), std::vector<std::string>{std::string(LIST)});
  }
}

TEST_F(ProjectTools, TrackerFailuresBecomeInternalErrorsWithTheirText) {
  // A null inside values fails to decode, and the message is prefixed with what was being decoded.
  tracker_.script("GET", std::string(STATES_OF_0_1),
                  {reply(200, R"([{"field": {"name": "State"}, "bundle": {"values": [null]}}])")});
  const ToolText undecodable = run(run_list_project_states({.short_name = "PROJ"}, *client_));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error(),
            (plv::mcp::ProtocolError{
                -32603, "decode state value: invalid type: null, expected struct BundleValue"}));

  // A non-2xx reply becomes "HTTP <status> from <full url>: <body>".
  tracker_.script("GET", std::string(PLUGINS_OF_0_1), {reply(403, "forbidden")});
  const ToolText refused = run(run_list_project_vcs_processors({.short_name = "PROJ"}, *client_));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            (plv::mcp::ProtocolError{
                -32603, "HTTP 403 from " + tracker_.url(PLUGINS_OF_0_1) + ": forbidden"}));

  // Rescripting the list itself makes list_projects fail on its very first request.
  tracker_.script("GET", std::string(LIST), {reply(401, "unauthorized")});
  const ToolText unauthorized = run(run_list_projects(*client_));
  ASSERT_FALSE(unauthorized);
  EXPECT_EQ(
      unauthorized.error(),
      (plv::mcp::ProtocolError{-32603, "HTTP 401 from " + tracker_.url(LIST) + ": unauthorized"}));
}

// Through the catalogue handler, list_projects ignores arguments it does not take. Its result must
// equal the direct call's text wrapped as one text content item with isError false. LIST is
// requested twice because both the routed call and the direct call run.
TEST_F(ProjectTools, ListProjectsThroughItsRouteIgnoresUnknownArguments) {
  auto server = std::make_shared<const TrackerServer>(
      TrackerServer{.client = client_, .catalogue = build_tool_catalogue()});
  const CatalogueEntry* entry = server->catalogue.lookup_tool("list_projects");
  ASSERT_NE(entry, nullptr);
  plv::json::Object arguments;
  arguments.append("short_name", "PROJ");
  arguments.append("top", 5);
  const CallOutcome outcome = run(entry->handler(
      {.tool_name = "list_projects", .arguments = std::move(arguments), .client = client_}));
  ASSERT_TRUE(outcome) << outcome.error().message;
  const ToolText direct = run(run_list_projects(*client_));
  ASSERT_TRUE(direct) << direct.error().message;
  plv::json::Object item;
  item.append("type", "text");
  item.append("text", direct->text());
  plv::json::Object expected;
  expected.append("content", plv::json::Array{plv::json::Value(std::move(item))});
  expected.append("isError", false);
  EXPECT_EQ(*outcome, plv::json::Value(std::move(expected)));
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string(LIST), std::string(LIST)}));
}

}  // namespace
}  // namespace plovane::tools
