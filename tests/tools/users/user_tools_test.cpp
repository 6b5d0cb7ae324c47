/*
 * Tests the user tools against a fake tracker, running each body to completion with run_alone and
 * checking its rendered text and exact request targets. get_current_user reads /api/users/me, and
 * get_user puts the percent-encoded login in the path. list_users always adds $top and adds a
 * query only when one is non-empty. Failure cases check the -32603 messages for an HTTP error and
 * for an undecodable body, and the last test drives get_current_user through the catalogue
 * handler.
 */
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json/writer.h"
#include "src/server/tracker_server.h"
#include "src/tools/users/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/recorded_requests.h"
#include "tests/fixtures/run.h"

namespace plovane::tools {
namespace {

using fixtures::reply;
using fixtures::run_alone;

// Base target of list_users; each list case appends its own $top and optional query.
constexpr std::string_view USERS = "/api/users?fields=id,login,fullName,email,banned";
constexpr std::string_view ME = "/api/users/me?fields=id,login,fullName,email,banned";

// Keys are out of order and ringId is extra; ANN_TEXT shows the fixed key order, with ringId
// dropped and the missing banned shown as false.
constexpr std::string_view ANN_JSON =
    R"({"email": "ann@example.com", "id": "1-1", "ringId": "r", "login": "ann", "fullName": "Ann"})";
constexpr std::string_view ANN_TEXT =
    "{\n"
    "  \"id\": \"1-1\",\n"
    "  \"login\": \"ann\",\n"
    "  \"fullName\": \"Ann\",\n"
    "  \"email\": \"ann@example.com\",\n"
    "  \"banned\": false\n"
    "}";

class UserTools : public testing::Test {
 protected:
  fixtures::FakeTracker tracker_;
  std::shared_ptr<const tessaly::client::TrackerClient> client_ =
      tessaly::client::TrackerClient::create(tracker_.base_url(), "t");

  // The list-users loop expects this to hold only the current iteration's target.
  std::vector<std::string> targets() { return fixtures::request_targets(tracker_); }
};

TEST_F(UserTools, GetCurrentUserRendersTheUser) {
  tracker_.script("GET", std::string(ME), {reply(200, std::string(ANN_JSON))});
  const ToolText text = run_alone(run_get_current_user(*client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, ANN_TEXT);
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(ME)});
}

// The space in "j doe" is sent as %20, inside the single login segment.
TEST_F(UserTools, GetUserAsksForTheEncodedLogin) {
  const std::string target = "/api/users/j%20doe?fields=id,login,fullName,email,banned";
  tracker_.script("GET", target, {reply(200, std::string(ANN_JSON))});
  const ToolText text = run_alone(run_get_user({.login = "j doe"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, ANN_TEXT);
  EXPECT_EQ(targets(), std::vector<std::string>{target});
}

struct ListCase {
  std::string_view what;
  ListUsersArgs args;
  std::string_view target_tail;
};

TEST_F(UserTools, ListUsersDefaultsTopAndPassesTheQueryOn) {
  // $top is always sent, as 100 when absent, and 0 is passed on unchanged rather than replaced by
  // the default. An empty query is left out just like a missing one, while a present query follows
  // $top and is encoded.
  const ListCase cases[] = {
      {"no arguments", {std::nullopt, std::nullopt}, "&$top=100"},
      {"top 0", {std::nullopt, 0}, "&$top=0"},
      {"top 250", {std::nullopt, 250}, "&$top=250"},
      {"empty query", {"", std::nullopt}, "&$top=100"},
      {"query and top", {"front end", 5}, "&$top=5&query=front%20end"},
  };
  tracker_.answer_always(reply(200, "[]"));
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolText text = run_alone(run_list_users(c.args, *client_));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, "[]");
    EXPECT_EQ(targets(), std::vector<std::string>{std::string(USERS) + std::string(c.target_tail)});
  }
}

TEST_F(UserTools, ListUsersRendersEachUserWithItsWriter) {
  // The second user has only login and banned, so its id, fullName and email render as "".
  tracker_.answer_always(
      reply(200, "[" + std::string(ANN_JSON) + R"(, {"login": "bot", "banned": true}])"));
  const ToolText text = run_alone(run_list_users({}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"id\": \"1-1\",\n"
            "    \"login\": \"ann\",\n"
            "    \"fullName\": \"Ann\",\n"
            "    \"email\": \"ann@example.com\",\n"
            "    \"banned\": false\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"\",\n"
            "    \"login\": \"bot\",\n"
            "    \"fullName\": \"\",\n"
            "    \"email\": \"\",\n"
            "    \"banned\": true\n"
            "  }\n"
            "]");
}

TEST_F(UserTools, FailuresBecomeInternalErrorsWithTheirText) {
  const std::string target = "/api/users/ghost?fields=id,login,fullName,email,banned";
  tracker_.script("GET", target, {reply(404, R"({"error":"Not Found"})")});
  const ToolText missing = run_alone(run_get_user({.login = "ghost"}, *client_));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            (plv::mcp::ProtocolError{
                -32603, "HTTP 404 from " + tracker_.url(target) + R"(: {"error":"Not Found"})"}));

  // "[1]" is an array where a user object is expected, so decoding fails; only the message prefix
  // is checked, since the decoder's own wording follows it.
  tracker_.script("GET", std::string(ME), {reply(200, "[1]")});
  const ToolText undecodable = run_alone(run_get_current_user(*client_));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().code, -32603);
  EXPECT_TRUE(
      undecodable.error().message.starts_with("decode response from " + tracker_.url(ME) + ": "))
      << undecodable.error().message;
}

TEST_F(UserTools, TheCallRouteWrapsTheTextAsTheCallResult) {
  tracker_.script("GET", std::string(ME), {reply(200, std::string(ANN_JSON))});
  auto server = std::make_shared<const TrackerServer>(
      TrackerServer{.client = client_, .catalogue = build_tool_catalogue()});
  // get_current_user takes no login, so this one is ignored and the request still goes to /me.
  plv::json::Object ignored;
  ignored.append("login", "someone-else");
  const CatalogueEntry* entry = server->catalogue.lookup_tool("get_current_user");
  ASSERT_NE(entry, nullptr);
  const CallOutcome outcome = run_alone(entry->handler(
      {.tool_name = "get_current_user", .arguments = std::move(ignored), .client = client_}));
  ASSERT_TRUE(outcome) << outcome.error().message;
  plv::json::Object item;
  item.append("type", "text");
  item.append("text", ANN_TEXT);
  plv::json::Object expected;
  expected.append("content", plv::json::Array{plv::json::Value(std::move(item))});
  expected.append("isError", false);
  EXPECT_EQ(*outcome, plv::json::Value(std::move(expected)));
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(ME)});
}

}  // namespace
}  // namespace plovane::tools
