#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/tools/comments/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace plovane::tools {
namespace {

using plv::fake::reply;

// The five GETs of the whole issue fetch for PROJ-1, in the order they are made.
constexpr std::string_view ISSUE =
    "/api/issues/PROJ-1?fields=idReadable,summary,description,"
    "customFields(name,value(login,fullName,presentation,name,minutes))";
constexpr std::string_view COMMENTS =
    "/api/issues/PROJ-1/"
    "comments?fields=id,created,updated,text,author(login,fullName)&$top=100&$skip=0";
constexpr std::string_view WORK_ITEMS =
    "/api/issues/PROJ-1/timeTracking/workItems?fields=date,duration(minutes,presentation),"
    "author(login,fullName),text&$top=100&$skip=0";
constexpr std::string_view SPRINTS =
    "/api/issues/PROJ-1/sprints?fields=id,name,isCurrent,start,finish,archived&$top=100&$skip=0";
constexpr std::string_view LINKS =
    "/api/issues/PROJ-1/links?fields=linkType(name,localizedName,sourceToTarget,targetToSource,"
    "directed),issues(idReadable,summary,resolved)&$top=100&$skip=0";

class CommentTools : public tessaly::client::TrackerTest {
 protected:
  // An issue whose every part reads, with the given comments answer.
  void script_issue(plv::fake::Answer comments) {
    tracker_.script("GET", std::string(ISSUE),
                    {reply(200, R"({"idReadable": "PROJ-1", "summary": "S"})")});
    tracker_.script("GET", std::string(COMMENTS), {std::move(comments)});
    tracker_.script("GET", std::string(WORK_ITEMS),
                    {reply(200, R"([{"date": 1, "text": "not shown"}])")});
    tracker_.script("GET", std::string(SPRINTS), {reply(200, R"([{"id": "s", "name": "S1"}])")});
    tracker_.script("GET", std::string(LINKS), {reply(200, "[]")});
  }

  const std::vector<std::string> ALL_FIVE = {std::string(ISSUE), std::string(COMMENTS),
                                             std::string(WORK_ITEMS), std::string(SPRINTS),
                                             std::string(LINKS)};
};

TEST_F(CommentTools, ListCommentsShowsOnlyTheCommentsOfTheWholeIssueFetch) {
  script_issue(reply(200, R"([
    {"id": "4-1", "created": 1700000000000, "updated": null, "text": "First \"one\"",
     "author": {"login": "ann", "fullName": "Ann", "email": "x"}},
    {"id": "4-2", "text": "\u00e9/\t"}
  ])"));
  const ToolText text = run(run_list_comments({.issue_id = "PROJ-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"id\": \"4-1\",\n"
            "    \"created\": 1700000000000,\n"
            "    \"updated\": null,\n"
            "    \"text\": \"First \\\"one\\\"\",\n"
            "    \"author\": {\n"
            "      \"login\": \"ann\",\n"
            "      \"fullName\": \"Ann\"\n"
            "    }\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"4-2\",\n"
            "    \"created\": null,\n"
            "    \"updated\": null,\n"
            "    \"text\": \"\xC3\xA9/\\t\",\n"
            "    \"author\": {\n"
            "      \"login\": \"\",\n"
            "      \"fullName\": \"\"\n"
            "    }\n"
            "  }\n"
            "]");
  EXPECT_EQ(targets(), ALL_FIVE);
}

TEST_F(CommentTools, ListCommentsAnswersAnEmptyListWhenTheCommentsAreMissing) {
  const plv::fake::Answer answers[] = {
      reply(200, "[]"),
      reply(404, "no comments here"),
      reply(200, R"([{"text": "an entry without its id"}])"),
      reply(200, R"({"id": "4-1"})"),
  };
  for (const plv::fake::Answer& comments : answers) {
    SCOPED_TRACE(comments.body);
    script_issue(comments);
    const ToolText text = run(run_list_comments({.issue_id = "PROJ-1"}, *client_));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, "[]");
    // The warning is dropped, and the rest of the issue is still fetched.
    EXPECT_EQ(targets(), ALL_FIVE);
  }
}

TEST_F(CommentTools, ListCommentsFailsWhenTheIssueItselfFails) {
  script_issue(reply(200, "[]"));
  tracker_.script("GET", std::string(ISSUE), {reply(404, R"({"error":"Not Found"})")});
  const ToolText text = run(run_list_comments({.issue_id = "PROJ-1"}, *client_));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, "HTTP 404 from " + tracker_.url(ISSUE) +
                                                               R"(: {"error":"Not Found"})"}));
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(ISSUE)});
}

struct AddCase {
  std::string_view issue_id;
  std::string_view text;
  std::string_view target;
  std::string_view body;
  std::string_view confirmation;
};

TEST_F(CommentTools, AddCommentConfirmsWithTheIssueIdAsGiven) {
  constexpr AddCase CASES[] = {
      {"PROJ-1", "Looks good", "/api/issues/PROJ-1/comments?fields=id,text",
       R"({"text":"Looks good"})", "{\n  \"ok\": true,\n  \"issue_id\": \"PROJ-1\"\n}"},
      {"a/b", "", "/api/issues/a%2Fb/comments?fields=id,text", R"({"text":""})",
       "{\n  \"ok\": true,\n  \"issue_id\": \"a/b\"\n}"},
  };
  tracker_.answer_always(reply(200, R"({"id": "4-9", "text": "whatever"})"));
  for (const AddCase& c : CASES) {
    SCOPED_TRACE(c.target);
    const ToolText text = run(run_add_comment(
        {.issue_id = std::string(c.issue_id), .text = std::string(c.text)}, *client_));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, c.confirmation);
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, c.target);
    EXPECT_EQ(requests[0].body, c.body);
  }
}

TEST_F(CommentTools, AddCommentRefusedGivesNoConfirmation) {
  const std::string target = "/api/issues/PROJ-1/comments?fields=id,text";
  tracker_.script("POST", target, {reply(403, "read-only issue")});
  const ToolText text = run(run_add_comment({.issue_id = "PROJ-1", .text = "hi"}, *client_));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, "HTTP 403 from " + tracker_.url(target) +
                                                               ": read-only issue"}));
}

}  // namespace
}  // namespace plovane::tools
