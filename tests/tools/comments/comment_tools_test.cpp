/*
 * Tests list_comments and add_comment against the fake tracker. list_comments reads an issue's
 * comments page by page, with the page targets built by the paged-list fixtures. It writes each
 * comment with the same keys, filling any that are missing with null or empty strings. A failing
 * read reports the request URL and the tracker's answer or the decode error. add_comment posts the
 * text and confirms it with the issue id exactly as it was passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/tools/comments/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/paged_list.h"
#include "tests/tessaly/client/tracker_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

// The comments of PROJ-1, and the first page of them.
constexpr std::string_view COMMENTS =
    "/api/issues/PROJ-1/comments?fields=id,created,updated,text,author(login,fullName)";
// This is the page starting at 0, and a list that fits on one page needs only this request.
const std::string FIRST_PAGE = fixtures::page_target(COMMENTS, 0);

class CommentTools : public tessaly::client::TrackerTest {};

TEST_F(CommentTools, ListCommentsReadsTheCommentsAlone) {
  // The author's email is dropped because it is not among the fields. The second comment has no
  // created and no author, so created comes out null and the author's login and fullName come out
  // empty.
  tracker_.script("GET", FIRST_PAGE, {reply(200, R"([
    {"id": "4-1", "created": 1700000000000, "updated": null, "text": "First \"one\"",
     "author": {"login": "ann", "fullName": "Ann", "email": "x"}},
    {"id": "4-2", "text": "\u00e9/\t"}
  ])")});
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
  EXPECT_EQ(targets(), std::vector<std::string>{FIRST_PAGE});

  // An empty list is written as "[]" after a single request.
  tracker_.script("GET", FIRST_PAGE, {reply(200, "[]")});
  const ToolText none = run(run_list_comments({.issue_id = "PROJ-1"}, *client_));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, "[]");
  EXPECT_EQ(targets(), std::vector<std::string>{FIRST_PAGE});
}

TEST_F(CommentTools, ListCommentsShowsEveryCommentOfALongIssue) {
  std::vector<std::string> comments;
  // 150 comments span more than one page, and script_list serves them across the pages.
  for (int i = 0; i < 150; ++i) comments.push_back(R"({"id": "4-)" + std::to_string(i) + R"("})");
  fixtures::script_list(tracker_, COMMENTS, comments);
  const ToolText text = run(run_list_comments({.issue_id = "PROJ-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  const std::string shown_text = text->text();
  // 4-149 is the last comment scripted, and 4-150 must not appear.
  EXPECT_NE(shown_text.find("\"id\": \"4-149\""), std::string::npos);
  EXPECT_EQ(shown_text.find("\"id\": \"4-150\""), std::string::npos);
  std::size_t shown = 0;
  // The author objects have no id key, so this counts the comments alone, and 150 means none was
  // dropped or repeated.
  for (std::size_t at = shown_text.find("\"id\""); at != std::string::npos;
       at = shown_text.find("\"id\"", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 150u);
  // The expected targets are the sequence of pages needed to read 150 comments.
  EXPECT_EQ(targets(), fixtures::page_targets(COMMENTS, 150));
}

// requests is how many identical requests to FIRST_PAGE are expected.
struct ListFailureCase {
  std::vector<fixtures::Answer> answers;
  std::string_view lead;    // the error text up to the request URL
  std::string_view detail;  // and after it
  std::size_t requests;
};

TEST_F(CommentTools, ListCommentsFailsWithTheErrorOfTheCommentsRead) {
  // A 404 is sent once. A 500 is tried three times and reports the last body, "down 3". An entry
  // without an id, or an object where an array belongs, fails decoding after a single request.
  const ListFailureCase cases[] = {
      // An issue that does not exist.
      {{reply(404, R"({"error":"Not Found"})")}, "HTTP 404 from ", R"(: {"error":"Not Found"})", 1},
      {{reply(500, "down 1"), reply(500, "down 2"), reply(500, "down 3")},
       "HTTP 500 from ",
       ": down 3",
       3},
      {{reply(200, R"([{"text": "an entry without its id"}])")},
       "decode response from ",
       ": missing field `id` at line 1 column 36",
       1},
      {{reply(200, R"({"id": "4-1"})")},
       "decode response from ",
       ": invalid type: map, expected a sequence at line 1 column 0",
       1},
  };
  for (const ListFailureCase& c : cases) {
    SCOPED_TRACE(c.detail);
    tracker_.script("GET", FIRST_PAGE, c.answers);
    const ToolText text = run(run_list_comments({.issue_id = "PROJ-1"}, *client_));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(),
              (plv::mcp::ProtocolError{
                  -32603, std::string(c.lead) + tracker_.url(FIRST_PAGE) + std::string(c.detail)}));
    // This builds c.requests copies of FIRST_PAGE, one per request sent.
    EXPECT_EQ(targets(), std::vector<std::string>(c.requests, FIRST_PAGE));
  }
}

struct AddCase {
  std::string_view issue_id;
  std::string_view text;
  std::string_view target;
  std::string_view body;
  std::string_view confirmation;
};

TEST_F(CommentTools, AddCommentConfirmsWithTheIssueIdAsGiven) {
  // "a/b" is sent encoded as a%2Fb but confirmed as given, and an empty text is still posted as
  // "".
  constexpr AddCase CASES[] = {
      {"PROJ-1", "Looks good", "/api/issues/PROJ-1/comments?fields=id,text",
       R"({"text":"Looks good"})", "{\n  \"ok\": true,\n  \"issue_id\": \"PROJ-1\"\n}"},
      {"a/b", "", "/api/issues/a%2Fb/comments?fields=id,text", R"({"text":""})",
       "{\n  \"ok\": true,\n  \"issue_id\": \"a/b\"\n}"},
  };
  // The content of the tracker's answer never appears in the confirmation, so one reply serves
  // both cases.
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
  // A 403 yields no confirmation, and its body is carried into the error message.
  tracker_.script("POST", target, {reply(403, "read-only issue")});
  const ToolText text = run(run_add_comment({.issue_id = "PROJ-1", .text = "hi"}, *client_));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, "HTTP 403 from " + tracker_.url(target) +
                                                               ": read-only issue"}));
}

}  // namespace
}  // namespace plovane::tools
