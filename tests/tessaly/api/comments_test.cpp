/*
 * Runs post_issue_comment against a scripted fake tracker and inspects the single request it
 * sends. The first test checks the percent-encoded path, the fixed fields query and the JSON body
 * for several texts. The second scripts each failing answer followed by a spare success, so a
 * retry would have turned the call into a success; the test expects the first answer's error
 * instead.
 */
#include "tessaly/src/api/comments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;

class CommentOperations : public client::TrackerTest {};

struct PostCase {
  std::string_view issue_id;
  std::string_view text;
  std::string_view target;
  std::string_view body;
};

TEST_F(CommentOperations, PostTheTextAsGivenToTheEncodedIssue) {
  // Each case pairs inputs with the expected target and body. A space and a slash in the id become
  // %20 and %2F, so the id stays one path segment. The text is sent untrimmed, with the newline
  // and quotes escaped and non-ASCII bytes left as they are.
  constexpr PostCase CASES[] = {
      {"PROJ-1", "Looks good", "/api/issues/PROJ-1/comments?fields=id,text",
       R"({"text":"Looks good"})"},
      {"a b/c", "  padded  ", "/api/issues/a%20b%2Fc/comments?fields=id,text",
       R"({"text":"  padded  "})"},
      // The text is not checked: the tracker decides about an empty one.
      {"PROJ-2", "", "/api/issues/PROJ-2/comments?fields=id,text", R"({"text":""})"},
      {"X-9", "line\n\"quoted\" \xC3\xA9", "/api/issues/X-9/comments?fields=id,text",
       R"({"text":"line\n\"quoted\" )"
       "\xC3\xA9"
       R"("})"},
  };
  // A created comment's answer is dropped, once it is known to be the tracker's.
  tracker_.answer_always(reply(201, R"({"id":"4-1","$type":"IssueComment"})"));
  for (const PostCase& c : CASES) {
    SCOPED_TRACE(c.target);
    auto posted = run(post_issue_comment(*client_, c.issue_id, c.text));
    EXPECT_TRUE(posted) << posted.error().to_string();
    const auto request = only_request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.body, c.body);
  }
}

// Suffix added when a 200 answer could not be read, since the comment may exist despite the error.
constexpr const char* ACCEPTED_200 =
    "; the tracker answered 200, so the change was probably made: check before repeating it";

TEST_F(CommentOperations, FailuresAreNeverRetried) {
  const std::string target = "/api/issues/PROJ-1/comments?fields=id,text";
  const std::string url = tracker_.url(target);
  struct FailureCase {
    fixtures::Answer answer;
    std::string error;
  };
  FailureCase cases[] = {
      {reply(502, "bad gateway"), "HTTP 502 from " + url + ": bad gateway"},
      {reply(404, R"({"error":"Not Found"})"),
       "HTTP 404 from " + url + R"(: {"error":"Not Found"})"},
      // The comment may already be stored; sending it again could post it twice, and the text
      // says so.
      {reply(200, R"({"id": "4-1", "text": "Lo)").cut_short(),
       "transport error to " + url + ": error decoding response body" + ACCEPTED_200},
  };
  for (FailureCase& c : cases) {
    SCOPED_TRACE(c.error);
    // Scripted afresh for each case, so each iteration meets its own failure first.
    tracker_.script("POST", target, {std::move(c.answer), reply(200, "{}")});
    auto posted = run(post_issue_comment(*client_, "PROJ-1", "text"));
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().to_string(), c.error);
    EXPECT_EQ(only_request().target, target);
  }
}

}  // namespace
}  // namespace tessaly::api
