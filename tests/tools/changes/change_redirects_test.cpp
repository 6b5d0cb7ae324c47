// A change that the tracker (or a proxy or single sign-on in front of it) answers with a
// redirect was not made: every writing tool reports the redirect as its error, and nothing but
// the change itself reaches the tracker. Neither is a redirect head that was cut off followed.
#include <gtest/gtest.h>

#include <asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/tools/agile/tools.h"
#include "src/tools/articles/tools.h"
#include "src/tools/comments/tools.h"
#include "src/tools/issues/tools.h"
#include "src/tools/work_items/tools.h"
#include "tests/tools/tool_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;
using tessaly::client::TrackerClient;

constexpr std::string_view ISSUE_TAIL =
    "?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,name))";

// One writing tool: its call with fixed arguments and the one request it sends.
struct Change {
  std::string_view tool;
  std::function<asio::awaitable<ToolText>(const TrackerClient& client)> call;
  std::string method;
  std::string target;
};

std::vector<Change> changes() {
  return {
      {"add_comment",
       [](const TrackerClient& client) {
         return run_add_comment(AddCommentArgs{.issue_id = "P-1", .text = "hi"}, client);
       },
       "POST", "/api/issues/P-1/comments?fields=id,text"},
      {"delete_issue",
       [](const TrackerClient& client) {
         return run_delete_issue(DeleteIssueArgs{.issue_id = "P-1"}, client);
       },
       "DELETE", "/api/issues/P-1"},
      {"delete_article",
       [](const TrackerClient& client) {
         return run_delete_article(ArticleIdArgs{.id = "A-1"}, client);
       },
       "DELETE", "/api/articles/A-1"},
      {"delete_work_item",
       [](const TrackerClient& client) {
         return run_delete_work_item(DeleteWorkItemArgs{.issue_id = "P-1", .work_item_id = "7-1"},
                                     client);
       },
       "DELETE", "/api/issues/P-1/timeTracking/workItems/7-1"},
      {"add_work_item",
       [](const TrackerClient& client) {
         return run_add_work_item(
             AddWorkItemArgs{.issue_id = "P-1", .minutes = 5, .description = "d"}, client);
       },
       "POST",
       "/api/issues/P-1/timeTracking/workItems?fields=date,duration(minutes),author(login),text"},
      {"apply_command",
       [](const TrackerClient& client) {
         return run_apply_command(ApplyCommandArgs{.issue_id = "P-1", .command = "tag Star"},
                                  client);
       },
       "POST", "/api/commands"},
      {"set_issue_sprint",
       [](const TrackerClient& client) {
         return run_set_issue_sprint(
             SetSprintArgs{.issue_id = "P-1", .board_name = "Team", .sprint_name = "S1"}, client);
       },
       "POST", "/api/commands"},
      {"update_issue",
       [](const TrackerClient& client) {
         return run_update_issue(
             UpdateIssueArgs{.issue_id = "P-1", .summary = "S", .description = {}}, client);
       },
       "POST", "/api/issues/P-1" + std::string(ISSUE_TAIL)},
  };
}

class ChangeRedirects : public ToolTest {
 protected:
  void SetUp() override {
    // Where the redirects lead answers as a login page would, for any method.
    for (const char* method : {"GET", "POST", "DELETE"}) {
      for (const char* target : {"/login", "/final"}) {
        tracker_.script(method, target, {reply(200, "<html>Sign in</html>")});
      }
    }
  }

  std::string refused(std::uint16_t status, const Change& change, std::string_view location) {
    return "HTTP " + std::to_string(status) + " from " + tracker_.url(change.target) +
           ": redirect not followed (Location: " + tracker_.url(location) +
           "): the change was not sent there";
  }
};

// A login page behind an expired proxy or single sign-on session answers every request with a
// redirect to itself: no writing tool may report that as done.
TEST_F(ChangeRedirects, EveryWritingToolFailsWithTheRedirectAndSendsOnlyTheChange) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.tool);
    tracker_.script(change.method, change.target,
                    {reply(302, "<html>Found</html>").with_header("Location", "/login")});
    const ToolText text = run(change.call(*client_));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, refused(302, change, "/login")}));
    EXPECT_EQ(requests(), std::vector<std::string>{change.method + " " + change.target});
  }
}

// Whatever the redirect's status, a DELETE goes nowhere else: not as a GET after a 303, not
// repeated at the new path after a 301, 302, 307 or 308.
TEST_F(ChangeRedirects, DeleteIsNeverRepeatedElsewhere) {
  const Change change = changes()[1];
  ASSERT_EQ(change.tool, "delete_issue");
  constexpr std::uint16_t STATUSES[] = {301, 302, 303, 307, 308};
  for (const std::uint16_t status : STATUSES) {
    SCOPED_TRACE(status);
    tracker_.script("DELETE", change.target,
                    {reply(status).with_header("Location", tracker_.url("/final"))});
    const ToolText text = run(change.call(*client_));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, refused(status, change, "/final")}));
    EXPECT_EQ(requests(), std::vector<std::string>{"DELETE /api/issues/P-1"});
  }
}

// A redirect head that the connection cut off after its Location line is no answer: the change
// fails as after any head cut off, once, and nothing is sent where the Location leads, not even
// when it leads back to the change itself.
TEST_F(ChangeRedirects, RedirectHeadCutOffFailsTheChangeOnce) {
  const Change change = changes()[1];
  const std::string url = tracker_.url(change.target);
  const std::string LOCATIONS[] = {"/final/api/issues/P-1", url};
  for (const std::string& location : LOCATIONS) {
    SCOPED_TRACE(location);
    tracker_.script(
        "DELETE", change.target,
        {fixtures::head_cut_off("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n")});
    const ToolText text = run(change.call(*client_));
    ASSERT_FALSE(text.has_value()) << *text;
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{
                                -32603, "transport error to " + url +
                                            ": error sending request for url (" + url + ")"}));
    EXPECT_EQ(requests(), std::vector<std::string>{"DELETE /api/issues/P-1"});
  }
}

}  // namespace
}  // namespace plovane::tools
