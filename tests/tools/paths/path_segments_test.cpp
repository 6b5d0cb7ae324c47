// An id is one path segment, whatever it holds: "." and ".." (plain or already encoded) must not
// let a deleting or posting tool reach another resource than the one its arguments name.
#include <gtest/gtest.h>

#include <asio/awaitable.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/tools/articles/tools.h"
#include "src/tools/comments/tools.h"
#include "src/tools/issues/tools.h"
#include "src/tools/work_items/tools.h"
#include "tests/tools/tool_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

// Fields query that update_issue appends to its POST; the expected line adds it after the id.
constexpr std::string_view ISSUE_TAIL =
    "?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,name))";
// The same for update_article's POST.
constexpr std::string_view ARTICLE_TAIL =
    "?fields=id,idReadable,summary,content,updated,created,hasChildren,"
    "parentArticle(id,idReadable,summary),project(id,shortName,name),tags(id,name),visibility,"
    "reporter(login,fullName)";

// One id argument of one tool: the call with that argument set to `id` (the others fixed), and
// the request line it must send, "{}" standing for the encoded id.
struct IdArgument {
  std::string_view tool;
  std::string_view argument;
  // Runs the tool with the id under test in place and its other arguments fixed, against the given
  // client.
  std::function<asio::awaitable<ToolText>(std::string id,
                                          const tessaly::client::TrackerClient& client)>
      call;
  // Method and target without " HTTP/1.1", holding exactly one "{}" that filled() replaces.
  std::string line;
  std::string answer = "{}";  // the tracker's body for it
};

// Returned by value, since the std::function and std::string members keep this table from being
// constexpr like DOT_CASES.
std::vector<IdArgument> id_arguments() {
  using tessaly::client::TrackerClient;
  return {
      {"delete_issue", "issue_id",
       [](std::string id, const TrackerClient& client) {
         return run_delete_issue(DeleteIssueArgs{.issue_id = std::move(id)}, client);
       },
       "DELETE /api/issues/{}"},
      {"delete_work_item", "issue_id",
       [](std::string id, const TrackerClient& client) {
         return run_delete_work_item(
             DeleteWorkItemArgs{.issue_id = std::move(id), .work_item_id = "X"}, client);
       },
       "DELETE /api/issues/{}/timeTracking/workItems/X"},
      {"delete_work_item", "work_item_id",
       [](std::string id, const TrackerClient& client) {
         return run_delete_work_item(
             DeleteWorkItemArgs{.issue_id = "P-1", .work_item_id = std::move(id)}, client);
       },
       "DELETE /api/issues/P-1/timeTracking/workItems/{}"},
      {"delete_article", "id",
       [](std::string id, const TrackerClient& client) {
         return run_delete_article(ArticleIdArgs{.id = std::move(id)}, client);
       },
       "DELETE /api/articles/{}"},
      {"add_comment", "issue_id",
       [](std::string id, const TrackerClient& client) {
         return run_add_comment(AddCommentArgs{.issue_id = std::move(id), .text = "hi"}, client);
       },
       "POST /api/issues/{}/comments?fields=id,text"},
      {"add_work_item", "issue_id",
       [](std::string id, const TrackerClient& client) {
         return run_add_work_item(
             AddWorkItemArgs{.issue_id = std::move(id), .minutes = 5, .description = "d"}, client);
       },
       "POST /api/issues/{}/timeTracking/workItems?fields=date,duration(minutes),author(login),"
       "text"},
      {"update_issue", "issue_id",
       [](std::string id, const TrackerClient& client) {
         return run_update_issue(
             UpdateIssueArgs{.issue_id = std::move(id), .summary = "S", .description = {}}, client);
       },
       "POST /api/issues/{}" + std::string(ISSUE_TAIL),
       R"({"idReadable": "A-1", "summary": "S", "customFields": []})"},
      {"update_article", "id",
       [](std::string id, const TrackerClient& client) {
         return run_update_article(
             UpdateArticleArgs{.id = std::move(id), .summary = "S", .content = {}}, client);
       },
       "POST /api/articles/{}" + std::string(ARTICLE_TAIL), R"({"id": "1", "summary": "S"})"},
  };
}

struct DotCase {
  std::string_view id;
  std::string_view encoded;
};
// Lone dots are encoded so the segment can't act as "." or "..". A % already in the id is encoded
// as %25, so "%2e%2e" goes out as "%252e%252e" and can't be decoded back into "..". In ".%2e" the
// literal first dot stays as it is.
constexpr DotCase DOT_CASES[] = {
    {".", "%2E"},
    {"..", "%2E%2E"},
    {"%2e%2e", "%252e%252e"},
    {".%2e", ".%252e"},
};

// Replaces only the first "{}"; every table line has exactly one.
std::string filled(std::string_view line, std::string_view encoded) {
  std::string out(line);
  out.replace(out.find("{}"), 2, encoded);
  return out;
}

class DeletingAndPostingTools : public ToolTest {};

TEST_F(DeletingAndPostingTools, DotIdsStayOneSegmentOnTheWire) {
  for (const IdArgument& argument : id_arguments()) {
    // Set once per argument, since only the update tools need a different body.
    tracker_.answer_always(reply(200, argument.answer));
    for (const DotCase& c : DOT_CASES) {
      SCOPED_TRACE(testing::Message() << argument.tool << " " << argument.argument << "=" << c.id);
      const ToolText text = run(argument.call(std::string(c.id), *client_));
      EXPECT_TRUE(text.has_value()) << text.error().message;
      // This call's requests alone: exactly one must have been sent.
      const auto sent = tracker_.take_requests();
      ASSERT_EQ(sent.size(), 1u);
      const std::string head = sent[0].head;
      // head is the raw request head, and the text before the first CRLF is the request line of
      // method, encoded target and protocol.
      EXPECT_EQ(head.substr(0, head.find("\r\n")), filled(argument.line, c.encoded) + " HTTP/1.1");
    }
  }
}

}  // namespace
}  // namespace plovane::tools
