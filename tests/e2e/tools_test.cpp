// The tools as the peer sees them on the built server: the tool list, the user tools against
// the fake tracker, argument errors, and calls that overlap, are cancelled or outlive the input.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/reader.h"
#include "platform/json/writer.h"
#include "src/server/tool_catalogue.h"
#include "tests/e2e/harness/plovane_process.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/tool_names.h"

namespace e2e {

namespace json = plv::json;

namespace {

using std::chrono::milliseconds;

// The order the tool list is expected to follow: the tool at index i of the tools/list result must
// carry the name at index i here, and the count must match.
const std::vector<std::string_view> LISTING_ORDER = fixtures::tool_listing_order();

// Every user request target is expected to carry this field selection, with any other query
// parameter following it after an "&" (for example "&$top=100").
constexpr std::string_view FIELDS = "?fields=id,login,fullName,email,banned";

// ANN_JSON is the tracker's body for one user; ANN_IN_LINE is the server's pretty text of it, with
// two-space indentation, where the raw string keeps each \" and \n as two literal characters, as
// they appear on the wire.
constexpr std::string_view ANN_JSON =
    R"({"id":"1-1","login":"ann","fullName":"Ann Lee","email":"ann@example.com","banned":false})";
// The pretty text of that user, as it stands inside a JSON string of the response line.
constexpr std::string_view ANN_IN_LINE =
    R"({\n  \"id\": \"1-1\",\n  \"login\": \"ann\",\n  \"fullName\": \"Ann Lee\",\n)"
    R"(  \"email\": \"ann@example.com\",\n  \"banned\": false\n})";

// A zero delay means the fake tracker answers at once.
fixtures::Answer answer(std::uint16_t status, std::string body,
                        milliseconds delay = milliseconds(0)) {
  fixtures::Answer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.delay = delay;
  return answer;
}

// An empty `arguments` leaves out the "arguments" member entirely, while "null" or "{}" are sent
// verbatim; for example, call_line(9, "get_issue", "") gives
// {"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"get_issue"}}.
std::string call_line(int id, std::string_view tool, std::string_view arguments) {
  std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                     R"(,"method":"tools/call","params":{"name":")" + std::string(tool) + '"';
  if (!arguments.empty()) line += R"(,"arguments":)" + std::string(arguments);
  return line + "}}";
}

// The text must already be escaped for a JSON string. The tests compare whole lines byte for byte,
// so member order and the trailing "isError":false must match exactly.
std::string result_line(int id, std::string_view text_in_line) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"result":{"content":[{"type":"text","text":")" + std::string(text_in_line) +
         R"("}],"isError":false}})";
}

// The message must already be escaped. In these tests -32602 marks an argument error and -32603 a
// failure after the call was accepted.
std::string error_line(int id, int code, std::string_view message_in_line) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"error":{"code":)" +
         std::to_string(code) + R"(,"message":")" + std::string(message_in_line) + R"("}})";
}

// A served plovane whose tracker is the fake one, with the log switched off.
class ToolsEndToEnd : public ::testing::Test {
 protected:
  // The base URL is given with a trailing "/", yet every expected target starts with a single
  // "/api", so that slash must not show up doubled in request targets. An empty PLV_LOG keeps
  // standard error quiet, which TearDown relies on.
  void SetUp() override {
    server_ = start_plovane(
        Launch{}.with("YOUTRACK_BASE_URL", tracker_.base_url() + "/").with("PLV_LOG", ""));
    ASSERT_TRUE(complete_handshake(*server_));
  }
  // Every test ends here: after end of input the server must exit with status 0 within PROMPTLY
  // and must have written nothing to standard error.
  void TearDown() override {
    server_->close_input();
    EXPECT_EQ(server_->wait(PROMPTLY), exited_with(0));
    EXPECT_EQ(server_->err().read_to_end(PROMPTLY), "");
  }

  // Only for requests that get exactly one reply line. The result is empty if no line arrives
  // within PROMPTLY.
  std::optional<std::string> ask(const std::string& line) {
    server_->send_line(line);
    return server_->out().read_line(PROMPTLY);
  }

  // take_requests drains the fake's record, so each call sees only the requests made since the
  // previous take.
  std::vector<std::string> targets() {
    std::vector<std::string> targets;
    for (const auto& request : tracker_.take_requests()) targets.push_back(request.target);
    return targets;
  }

  fixtures::FakeTracker tracker_;
  std::unique_ptr<ChildProcess> server_;
};

TEST_F(ToolsEndToEnd, ToolsListNamesEveryToolInByteOrder) {
  const auto line = ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
  ASSERT_TRUE(line);
  auto response = json::parse(*line);
  ASSERT_TRUE(response) << *line;
  const json::Object& result = response->as_object().find("result")->as_object();
  // A result with any member besides "tools" (such as a cursor) would fail here, so the whole list
  // must come in one page.
  ASSERT_EQ(result.size(), 1u) << "no cursor: one page";
  const json::Array& tools = result.find("tools")->as_array();
  ASSERT_EQ(tools.size(), std::size(LISTING_ORDER));

  // The catalogue is built in-process as the reference for each tool's description and input
  // schema.
  const plovane::ToolCatalogue catalogue = plovane::build_tool_catalogue();
  for (std::size_t i = 0; i < tools.size(); ++i) {
    SCOPED_TRACE(LISTING_ORDER[i]);
    const json::Object& tool = tools[i].as_object();
    std::vector<std::string> members;
    // The keys are collected in the order they appear, so the check below also pins the member
    // order.
    for (const auto& [key, value] : tool) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"name", "description", "inputSchema"}));
    EXPECT_EQ(tool.find("name")->as_string(), LISTING_ORDER[i]);
    const plovane::CatalogueEntry* entry = catalogue.lookup_tool(LISTING_ORDER[i]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(tool.find("description")->as_string(), entry->tool.description);
    EXPECT_EQ(*tool.find("inputSchema"), json::Value(*entry->tool.input_schema));
  }
  // One record exactly as it stands in the line, and a description's line feed escaped.
  EXPECT_NE(
      line->find(R"({"name":"get_user","description":"Get a single user by login.","inputSchema":)"
                 R"({"type":"object","properties":{"login":{"type":"string","description":)"
                 R"("User login to look up."}},"required":["login"],"title":"GetUserArgs",)"
                 R"("$schema":"https://json-schema.org/draft/2020-12/schema"}})"),
      std::string::npos);
  // Checks that a description containing a line feed appears on the wire with it escaped as the
  // two characters \n.
  EXPECT_NE(line->find(R"(#Unresolved`.\nDefaults to all visible issues when empty.)"),
            std::string::npos);
}

TEST_F(ToolsEndToEnd, UserToolsAnswerWithTheTrackersUsers) {
  const std::string me = "/api/users/me" + std::string(FIELDS);
  tracker_.script("GET", me, {answer(200, std::string(ANN_JSON))});
  // get_current_user takes no arguments, and an unknown member such as "ignored" must not cause an
  // error.
  EXPECT_EQ(ask(call_line(3, "get_current_user", R"({"ignored":[1,2]})")),
            result_line(3, ANN_IN_LINE));
  const auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, me);
  // header() returns null when the header is absent, so it is checked before it is dereferenced.
  ASSERT_NE(requests[0].header("Authorization"), nullptr);
  EXPECT_EQ(*requests[0].header("Authorization"), "Bearer e2e-token");

  // The space in the login "ann lee" must reach the tracker percent-encoded as %20.
  const std::string ann = "/api/users/ann%20lee" + std::string(FIELDS);
  tracker_.script("GET", ann, {answer(200, std::string(ANN_JSON))});
  EXPECT_EQ(ask(call_line(4, "get_user", R"({"login":"ann lee"})")), result_line(4, ANN_IN_LINE));
  EXPECT_EQ(targets(), std::vector<std::string>{ann});

  // answer_always gives this reply to any request, whatever its target.
  tracker_.answer_always(answer(200, "[" + std::string(ANN_JSON) + "]"));
  EXPECT_EQ(
      ask(call_line(5, "list_users", "")),
      result_line(5, R"([\n  {\n    \"id\": \"1-1\",\n    \"login\": \"ann\",\n)"
                     R"(    \"fullName\": \"Ann Lee\",\n    \"email\": \"ann@example.com\",\n)"
                     R"(    \"banned\": false\n  }\n])"));
  // Without arguments, list_users asks for $top=100.
  EXPECT_EQ(targets(), std::vector<std::string>{"/api/users" + std::string(FIELDS) + "&$top=100"});

  tracker_.answer_always(answer(200, "[]"));
  EXPECT_EQ(ask(call_line(6, "list_users", R"({"query":"front end","top":250})")),
            result_line(6, "[]"));
  // Given arguments, $top comes before query, and the query's space is encoded as %20.
  EXPECT_EQ(targets(), std::vector<std::string>{"/api/users" + std::string(FIELDS) +
                                                "&$top=250&query=front%20end"});
}

TEST_F(ToolsEndToEnd, TrackerFailuresBecomeInternalErrors) {
  const std::string ghost = "/api/users/ghost" + std::string(FIELDS);
  tracker_.script("GET", ghost, {answer(404, R"({"error":"Not Found"})")});
  // A non-2xx status becomes -32603 with "HTTP <status> from <url>: <body>", and the body's quotes
  // are escaped in the line.
  EXPECT_EQ(ask(call_line(7, "get_user", R"({"login":"ghost"})")),
            error_line(7, -32603,
                       "HTTP 404 from " + tracker_.url(ghost) + R"(: {\"error\":\"Not Found\"})"));

  const std::string me = "/api/users/me" + std::string(FIELDS);
  // Column 14 of {"banned":"no"} is the closing quote of "no", where the string value ends and the
  // expected boolean is found missing.
  tracker_.script("GET", me, {answer(200, R"({"banned":"no"})")});
  EXPECT_EQ(
      ask(call_line(8, "get_current_user", "")),
      error_line(8, -32603,
                 "decode response from " + tracker_.url(me) +
                     R"(: invalid type: string \"no\", expected a boolean at line 1 column 14)"));
}

TEST_F(ToolsEndToEnd, ArgumentErrorsSendNothingToTheTracker) {
  constexpr std::string_view MISSING_ISSUE_ID =
      "failed to deserialize parameters: missing field `issue_id`";
  // An absent "arguments" member, a null one and an empty object all yield the same missing-field
  // message.
  EXPECT_EQ(ask(call_line(9, "get_issue", "")), error_line(9, -32602, MISSING_ISSUE_ID));
  EXPECT_EQ(ask(call_line(10, "get_issue", "null")), error_line(10, -32602, MISSING_ISSUE_ID));
  EXPECT_EQ(ask(call_line(11, "get_issue", "{}")), error_line(11, -32602, MISSING_ISSUE_ID));
  // A number sent as the string "5" is rejected rather than converted.
  EXPECT_EQ(
      ask(call_line(12, "add_work_item", R"({"issue_id":"P-1","description":"d","minutes":"5"})")),
      error_line(12, -32602,
                 R"(failed to deserialize parameters: invalid type: string \"5\", expected u32)"));
  // With "login" given twice, the later value 5 is the one checked, so the error is about an
  // integer.
  EXPECT_EQ(ask(call_line(13, "get_user", R"({"login":"ann","login":5})")),
            error_line(13, -32602,
                       "failed to deserialize parameters: invalid type: integer `5`, expected a "
                       "string"));
  // None of the failed argument checks above reached the tracker.
  EXPECT_TRUE(tracker_.take_requests().empty());
}

TEST_F(ToolsEndToEnd, ARepeatedArgumentTakesItsLastValue) {
  const std::string ann = "/api/users/ann" + std::string(FIELDS);
  tracker_.script("GET", ann, {answer(200, std::string(ANN_JSON))});
  // The earlier bad value 5 causes no error, because the later "ann" replaces it before the type
  // check.
  EXPECT_EQ(ask(call_line(14, "get_user", R"({"login":5,"login":"ann"})")),
            result_line(14, ANN_IN_LINE));
  EXPECT_EQ(targets(), std::vector<std::string>{ann});
}

// The tools that need no argument reach their bodies without any: the answer is the body's,
// a result or the -32603 of a failure (every tracker request gets the fake's 404 here).
TEST_F(ToolsEndToEnd, ToolsWithoutRequiredArgumentsRunWithoutArguments) {
  constexpr std::string_view RUN_WITHOUT_ARGUMENTS[] = {
      "search_issues", "list_link_types",  "list_projects", "list_articles",
      "list_boards",   "get_current_user", "list_users"};
  // id is incremented before use, so the calls get ids 51 to 57. Even ids (52, 54, 56) send no
  // arguments member, and odd ids send {"verbose":true}.
  int id = 50;
  for (std::string_view tool : RUN_WITHOUT_ARGUMENTS) {
    SCOPED_TRACE(tool);
    ++id;
    // Alternately no "arguments" member and an object of names no tool knows.
    const auto line = ask(call_line(id, tool, id % 2 == 0 ? "" : R"({"verbose":true})"));
    ASSERT_TRUE(line);
    auto response = json::parse(*line);
    ASSERT_TRUE(response && response->is_object()) << *line;
    const json::Object& members = response->as_object();
    // Whatever the outcome, the reply must echo the call's id.
    EXPECT_EQ(*members.find("id"), json::Value(id));
    if (const json::Value* error = members.find("error")) {
      EXPECT_EQ(*error->as_object().find("code"), json::Value(-32603)) << *line;
    } else {
      EXPECT_NE(members.find("result"), nullptr) << *line;
    }
  }
}

TEST_F(ToolsEndToEnd, TheFasterOfTwoCallsIsAnsweredFirst) {
  tracker_.script("GET", "/api/users/slow" + std::string(FIELDS),
                  {answer(200, std::string(ANN_JSON), milliseconds(1500))});
  tracker_.script("GET", "/api/users/fast" + std::string(FIELDS),
                  {answer(200, std::string(ANN_JSON))});
  server_->send_line(call_line(20, "get_user", R"({"login":"slow"})"));
  // Waiting until the slow request reaches the tracker makes sure the fast call starts second, so
  // the order of the answers cannot simply follow the order in which the calls were sent.
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  server_->send_line(call_line(21, "get_user", R"({"login":"fast"})"));
  // The call sent second is answered first, and the slow one follows once its 1500 ms delay has
  // passed.
  EXPECT_EQ(server_->out().read_line(PROMPTLY), result_line(21, ANN_IN_LINE));
  EXPECT_EQ(server_->out().read_line(PROMPTLY), result_line(20, ANN_IN_LINE));
}

TEST_F(ToolsEndToEnd, CancellingACallDoesNotStopIt) {
  tracker_.script("GET", "/api/users/me" + std::string(FIELDS),
                  {answer(200, std::string(ANN_JSON), milliseconds(800))});
  server_->send_line(call_line(30, "get_current_user", ""));
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  // The notification has no id and gets no reply of its own, so the next line is still the full
  // result of call 30.
  server_->send_line(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":30}})");
  EXPECT_EQ(server_->out().read_line(PROMPTLY), result_line(30, ANN_IN_LINE));
}

TEST_F(ToolsEndToEnd, ACallRunningAtTheEndOfInputIsStillAnswered) {
  tracker_.script("GET", "/api/users/me" + std::string(FIELDS),
                  {answer(200, std::string(ANN_JSON), milliseconds(1500))});
  server_->send_line(call_line(40, "get_current_user", ""));
  ASSERT_TRUE(tracker_.wait_for_requests(1));
  // End of input arrives while the tracker is still holding the request for its 800 ms delay.
  server_->close_input();
  EXPECT_EQ(server_->out().read_line(PROMPTLY), result_line(40, ANN_IN_LINE));
  // TearDown checks the exit status 0 and the silent standard error.
}

}  // namespace
}  // namespace e2e
