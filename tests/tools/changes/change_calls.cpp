/*
 * Builds the table of writing tools shared by the change tests. Each entry holds a tool name, a
 * lambda that calls the tool with fixed arguments, and the method and target of the one request
 * that call is expected to send. The tests script each entry's target and compare the recorded
 * requests with it. The order counts: the redirect tests take index 1 and assert that it is
 * delete_issue.
 */
#include "tests/tools/changes/change_calls.h"

#include "src/tools/agile/tools.h"
#include "src/tools/articles/tools.h"
#include "src/tools/comments/tools.h"
#include "src/tools/issues/tools.h"
#include "src/tools/work_items/tools.h"

namespace plovane::tools {
namespace {

using tessaly::client::TrackerClient;

// This is the fields suffix that update_issue appends to its POST target.
constexpr std::string_view ISSUE_TAIL =
    "?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,name))";

}  // namespace

// A fresh vector is returned on each call, and the lambdas capture nothing, so the entries can run
// against any client.
std::vector<Change> changes() {
  return {
      {"add_comment",
       [](const TrackerClient& client) {
         // The expected target asks back only the id and text of the new comment.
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
         // Both the issue id and the work item id go into the DELETE path.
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
         // apply_command and set_issue_sprint both post to /api/commands, and each is expected to
         // send no other request.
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

}  // namespace plovane::tools
