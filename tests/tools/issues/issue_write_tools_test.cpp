/*
 * Tests the issue-changing tools against a scripted fake tracker, checking the method, target and
 * body of every request along with the rendered result or error. Creation first reads the project
 * list to turn a short name into an id and then posts the issue, so SetUp scripts both replies and
 * most tests inspect the traffic through sent(). The tests fix which argument values reach the
 * request body, how an accepted reply that cannot be read is reported, that POST and DELETE
 * requests go out once, and that the catalogue route wraps a tool's text in an MCP content result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/value.h"
#include "src/server/tool_catalogue.h"
#include "src/server/tracker_server.h"
#include "src/tools/issues/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/paged_list.h"
#include "tests/tessaly/client/tracker_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

constexpr std::string_view PROJECTS_LIST =
    "/api/admin/projects?fields=id,shortName,name,description,archived,leader(id,login,fullName,"
    "email,banned)";
// The first-page target of the project list, which creation must request before it posts.
const std::string PROJECTS = fixtures::page_target(PROJECTS_LIST, 0);
constexpr std::string_view CREATE =
    "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,"
    "name))";
// Appended to an issue path for updates, so the changed issue comes back with the same fields as a
// created one.
constexpr std::string_view CHANGED_TAIL =
    "?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,name))";
constexpr std::string_view ISSUE_ANSWER =
    R"({"idReadable": "A-7", "summary": "S", "customFields": [{"name": "Type",)"
    R"( "value": {"name": "Bug"}}]})";
// The rendering of ISSUE_ANSWER, in which the missing description is filled with an empty string.
constexpr std::string_view ISSUE_TEXT =
    "{\n"
    "  \"idReadable\": \"A-7\",\n"
    "  \"summary\": \"S\",\n"
    "  \"description\": \"\",\n"
    "  \"customFields\": [\n"
    "    {\n"
    "      \"name\": \"Type\",\n"
    "      \"value\": {\n"
    "        \"name\": \"Bug\"\n"
    "      }\n"
    "    }\n"
    "  ]\n"
    "}";

// The arguments of a creation with only the two texts it needs.
CreateIssueArgs creation(std::string project, std::string summary) {
  CreateIssueArgs args;
  args.project_short_name = std::move(project);
  args.summary = std::move(summary);
  return args;
}

class IssueWriteTools : public tessaly::client::TrackerTest {
 protected:
  // Every test starts with a project A whose id is 0-1, and with a creation that is accepted and
  // answers ISSUE_ANSWER.
  void SetUp() override {
    tracker_.script("GET", std::string(PROJECTS),
                    {reply(200, R"([{"id": "0-1", "shortName": "A"}])")});
    tracker_.script("POST", std::string(CREATE), {reply(200, std::string(ISSUE_ANSWER))});
  }

  // Method, target and body of each request so far.
  std::vector<std::string> sent() {
    std::vector<std::string> sent;
    // take_requests empties the recorded list, so each call of sent() sees only the requests made
    // since the previous call. A GET has an empty body, hence the trailing space in the expected
    // strings.
    for (const auto& request : tracker_.take_requests()) {
      sent.push_back(request.method + " " + request.target + " " + request.body);
    }
    return sent;
  }
};

TEST_F(IssueWriteTools, CreateRendersTheIssueTheTrackerMade) {
  const ToolText text = run(run_create_issue(creation("A", "S"), *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, ISSUE_TEXT);
  // The lookup comes before the POST, and the body carries the id found for short name A rather
  // than the name itself.
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET " + std::string(PROJECTS) + " ",
                                              "POST " + std::string(CREATE) +
                                                  R"( {"project":{"id":"0-1"},"summary":"S"})"}));
}

TEST_F(IssueWriteTools, CreateLeavesBlankChoicesOut) {
  // An empty string and a single space both count as blank, so description, type and assignee are
  // all left out of the body.
  const ToolText text = run(run_create_issue({.project_short_name = "A",
                                              .summary = "S",
                                              .description = "",
                                              .issue_type = " ",
                                              .assignee = ""},
                                             *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(sent().back(),
            "POST " + std::string(CREATE) + R"( {"project":{"id":"0-1"},"summary":"S"})");

  CreateIssueArgs typed = creation("A", "S");
  typed.description = "D";
  typed.issue_type = "Bug";
  const ToolText full = run(run_create_issue(std::move(typed), *client_));
  ASSERT_TRUE(full) << full.error().message;
  // The issue type travels as the Type custom field, typed SingleEnumIssueCustomField, after the
  // summary and description.
  EXPECT_EQ(sent().back(),
            "POST " + std::string(CREATE) +
                R"( {"project":{"id":"0-1"},"summary":"S","description":"D",)"
                R"("customFields":[{"name":"Type","$type":"SingleEnumIssueCustomField",)"
                R"("value":{"name":"Bug"}}]})");
}

TEST_F(IssueWriteTools, CreateReportsFailedChecksAndLookupsAsTheCallsError) {
  // The summary check runs before any request, so nothing is sent.
  const ToolText blank = run(run_create_issue(creation(" ", " "), *client_));
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), (plv::mcp::ProtocolError{-32603, "summary is required"}));
  EXPECT_TRUE(sent().empty());

  // Short names are matched exactly: 'a' does not find project A. The call fails after the single
  // lookup, without posting.
  const ToolText unknown = run(run_create_issue(creation("a", "S"), *client_));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), (plv::mcp::ProtocolError{-32603, "project 'a' not found"}));
  EXPECT_EQ(sent(), std::vector<std::string>{"GET " + std::string(PROJECTS) + " "});
}

TEST_F(IssueWriteTools, CreateFindsAProjectPastTheTrackersDefaultPage) {
  // Fifty projects: a plain request would see only the first 42 of them.
  std::vector<std::string> projects;
  for (int i = 1; i <= 50; ++i) {
    projects.push_back(R"({"id": "0-)" + std::to_string(i) + R"(", "shortName": "P)" +
                       std::to_string(i) + R"("})");
  }
  fixtures::script_list(tracker_, std::string(PROJECTS_LIST), projects);
  // All fifty projects come from the one request to the page-0 target, so P45 resolves to id 0-45.
  const ToolText text = run(run_create_issue(creation("P45", "S"), *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET " + std::string(PROJECTS) + " ",
                                              "POST " + std::string(CREATE) +
                                                  R"( {"project":{"id":"0-45"},"summary":"S"})"}));
}

// The clause a failed POST gains when the tracker had accepted it.
std::string accepted_by(int status) {
  return "; the tracker answered " + std::to_string(status) +
         ", so the change was probably made: check before repeating it";
}

TEST_F(IssueWriteTools, ACreationAcceptedButUnreadableSaysTheIssueProbablyExists) {
  // A 201 reply lacking idReadable cannot be decoded. The decode error, with the position the
  // parser reports, gains the accepted_by clause because the status was a success.
  tracker_.script("POST", std::string(CREATE), {reply(201, R"({"summary": "S"})")});
  const ToolText undecodable = run(run_create_issue(creation("A", "S"), *client_));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(
      undecodable.error(),
      (plv::mcp::ProtocolError{-32603, "decode response from " + tracker_.url(CREATE) +
                                           ": missing field `idReadable` at line 1 column 16" +
                                           accepted_by(201)}));

  // cut_short makes the body end early, which surfaces as a transport error. The 201 status still
  // earns the clause.
  tracker_.script("POST", std::string(CREATE), {reply(201, R"({"idReadable": "A-)").cut_short()});
  const ToolText cut = run(run_create_issue(creation("A", "S"), *client_));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), (plv::mcp::ProtocolError{
                             -32603, "transport error to " + tracker_.url(CREATE) +
                                         ": error decoding response body" + accepted_by(201)}));
  EXPECT_EQ(tracker_.take_requests().size(), 4u);  // each POST sent once, after its lookup
}

TEST_F(IssueWriteTools, AnUpdateAcceptedButCutShortSaysTheChangeWasProbablyMade) {
  const std::string target = "/api/issues/A-7" + std::string(CHANGED_TAIL);
  // An update posts straight to the issue without a lookup, so the single request counted below is
  // the POST, and it was not repeated after the broken body.
  tracker_.script("POST", target, {reply(200, R"({"idReadable": "A-7", "summ)").cut_short()});
  const ToolText cut =
      run(run_update_issue({.issue_id = "A-7", .summary = "new", .description = {}}, *client_));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), (plv::mcp::ProtocolError{
                             -32603, "transport error to " + tracker_.url(target) +
                                         ": error decoding response body" + accepted_by(200)}));
  EXPECT_EQ(tracker_.take_requests().size(), 1u);

  // A refused change says nothing of the kind, also when its body breaks off.
  tracker_.script("POST", target, {reply(409, "conflict").cut_short()});
  const ToolText refused =
      run(run_update_issue({.issue_id = "A-7", .summary = "new", .description = {}}, *client_));
  ASSERT_FALSE(refused);
  // The text after the colon is empty because the refused reply's body broke off, and no
  // accepted_by clause is added for a 409.
  EXPECT_EQ(refused.error(),
            (plv::mcp::ProtocolError{-32603, "HTTP 409 from " + tracker_.url(target) + ": "}));
}

TEST_F(IssueWriteTools, UpdateWithOnlyTheIdSendsTheEmptyChange) {
  const std::string target = "/api/issues/A-7" + std::string(CHANGED_TAIL);
  tracker_.script("POST", target, {reply(200, std::string(ISSUE_ANSWER))});
  // With both optional texts absent the body is an empty object, yet the call still posts and
  // renders the answer.
  const ToolText text = run(run_update_issue(
      {.issue_id = "A-7", .summary = std::nullopt, .description = std::nullopt}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, ISSUE_TEXT);
  EXPECT_EQ(sent(), std::vector<std::string>{"POST " + target + " {}"});

  tracker_.script("POST", target, {reply(409, "conflict")});
  const ToolText refused =
      run(run_update_issue({.issue_id = "A-7", .summary = "new", .description = ""}, *client_));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (plv::mcp::ProtocolError{
                                 -32603, "HTTP 409 from " + tracker_.url(target) + ": conflict"}));
  EXPECT_EQ(sent(),
            std::vector<std::string>{"POST " + target + R"( {"summary":"new","description":""})"});
}

TEST_F(IssueWriteTools, DeleteConfirmsWithTheIdAsGiven) {
  // The id is percent-encoded in the path, with space, slash and quote as %20, %2F and %22. The
  // confirmation echoes it raw, with JSON escaping.
  tracker_.script("DELETE", "/api/issues/A%201%2F%22x%22", {reply(200)});
  const ToolText text = run(run_delete_issue({.issue_id = "A 1/\"x\""}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "{\n"
            "  \"ok\": true,\n"
            "  \"deleted_issue_id\": \"A 1/\\\"x\\\"\"\n"
            "}");
  EXPECT_EQ(sent(), std::vector<std::string>{"DELETE /api/issues/A%201%2F%22x%22 "});

  tracker_.script("DELETE", "/api/issues/A-1", {reply(404, "no such issue")});
  const ToolText missing = run(run_delete_issue({.issue_id = "A-1"}, *client_));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            (plv::mcp::ProtocolError{
                -32603, "HTTP 404 from " + tracker_.url("/api/issues/A-1") + ": no such issue"}));
}

TEST_F(IssueWriteTools, ApplyCommandConfirmsEvenAnEmptyCommand) {
  tracker_.script("POST", "/api/commands", {reply(200, "{}")});
  // An empty command is not rejected. It is posted as an empty query and then confirmed.
  const ToolText text = run(run_apply_command({.issue_id = "A-1", .command = ""}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "{\n"
            "  \"ok\": true,\n"
            "  \"issue_id\": \"A-1\",\n"
            "  \"command\": \"\"\n"
            "}");
  EXPECT_EQ(sent(), std::vector<std::string>{
                        R"(POST /api/commands {"query":"","issues":[{"idReadable":"A-1"}]})"});

  tracker_.script("POST", "/api/commands", {reply(400, R"({"error":"unknown command"})")});
  const ToolText refused =
      run(run_apply_command({.issue_id = "A-1", .command = "Frobnicate"}, *client_));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            (plv::mcp::ProtocolError{-32603, "HTTP 400 from " + tracker_.url("/api/commands") +
                                                 R"(: {"error":"unknown command"})"}));
  // A single request for the refused command shows that the POST was not repeated.
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(IssueWriteTools, TheCallRouteHandsTheArgumentsToTheBody) {
  tracker_.script("POST", "/api/commands", {reply(200, "{}")});
  // Builds the server from the real catalogue, so the apply_command entry is the one a client call
  // would reach by name.
  auto server = std::make_shared<const TrackerServer>(
      TrackerServer{.client = client_, .catalogue = build_tool_catalogue()});
  const CatalogueEntry* entry = server->catalogue.lookup_tool("apply_command");
  ASSERT_NE(entry, nullptr);
  plv::json::Object arguments;
  arguments.append("issue_id", "A-1");
  arguments.append("command", "State Fixed");
  // The handler reads issue_id and command from the JSON arguments object and uses the client it
  // is handed.
  const CallOutcome outcome = run(entry->handler(
      {.tool_name = "apply_command", .arguments = std::move(arguments), .client = client_}));
  ASSERT_TRUE(outcome) << outcome.error().message;
  plv::json::Object item;
  item.append("type", "text");
  // The outcome wraps the same rendered text a direct tool call produces in a single text content
  // item, with isError false.
  item.append("text",
              "{\n  \"ok\": true,\n  \"issue_id\": \"A-1\",\n  \"command\": \"State Fixed\"\n}");
  plv::json::Object expected;
  expected.append("content", plv::json::Array{plv::json::Value(std::move(item))});
  expected.append("isError", false);
  EXPECT_EQ(*outcome, plv::json::Value(std::move(expected)));
  EXPECT_EQ(sent(), std::vector<std::string>{R"(POST /api/commands {"query":"State Fixed",)"
                                             R"("issues":[{"idReadable":"A-1"}]})"});
}

}  // namespace
}  // namespace plovane::tools
