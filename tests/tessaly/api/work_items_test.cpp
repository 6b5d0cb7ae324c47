/*
 * Tests posting, fetching and deleting the work items of an issue against a scripted tracker. The
 * post is checked for argument checks that fail before any request, for its exact JSON body, and
 * for not being repeated after a failed answer. The fetch and the delete are checked for their
 * encoded targets and for passing failures on with the request URL, each case draining its one
 * request with only_request().
 */
#include "tessaly/src/api/work_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;
using model::WorkItemFull;

// The fields and the first page the work-item list asks for.
constexpr std::string_view LIST_FIELDS =
    "?fields=id,date,duration(minutes,presentation),author(login,fullName),text&$top=100&$skip=0";
// The fields a post asks back, fewer than the list reads, with no paging.
constexpr std::string_view POST_FIELDS = "?fields=date,duration(minutes),author(login),text";

class WorkItemOperations : public client::TrackerTest {};

struct CheckCase {
  std::uint32_t minutes;
  std::string_view description;
  std::string_view error;
};

// Zero minutes and an empty description are refused as plain messages with nothing sent, even
// though a catch-all answer is ready; the largest 32-bit minutes value passes the minutes check.
TEST_F(WorkItemOperations, ChecksFailBeforeAnythingIsSent) {
  constexpr CheckCase CASES[] = {
      {0, "", "minutes must be positive"},  // the minutes are tested first
      {0, "Review", "minutes must be positive"},
      {1, "", "description is required"},
      {4294967295u, "", "description is required"},
  };
  tracker_.answer_always(reply(200, "{}"));
  for (const CheckCase& c : CASES) {
    SCOPED_TRACE(c.error);
    auto posted = run(post_work_item(*client_, "PROJ-1", c.minutes, c.description));
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().to_string(), c.error);
    EXPECT_TRUE(std::holds_alternative<client::ClientError::Message>(posted.error().kind()));
  }
  EXPECT_TRUE(tracker_.take_requests().empty());
}

struct PostCase {
  std::string_view issue_id;
  std::uint32_t minutes;
  std::string_view description;
  std::string_view path;
  std::string_view body;
};

// The minutes go out as presentation text rather than a number, so 90 becomes "90m". The
// description is sent as JSON text with its quotes escaped, and the issue id is percent-encoded in
// the path.
TEST_F(WorkItemOperations, PostTheMinutesAsAPresentationText) {
  constexpr PostCase CASES[] = {
      {"PROJ-1", 90, "Review", "/api/issues/PROJ-1/timeTracking/workItems",
       R"({"duration":{"presentation":"90m"},"text":"Review"})"},
      // Blanks are a description: only the empty text is refused.
      {"PROJ-1", 1, "   ", "/api/issues/PROJ-1/timeTracking/workItems",
       R"({"duration":{"presentation":"1m"},"text":"   "})"},
      {"a b/c", 4294967295u, "all \"night\"", "/api/issues/a%20b%2Fc/timeTracking/workItems",
       R"({"duration":{"presentation":"4294967295m"},"text":"all \"night\""})"},
  };
  tracker_.answer_always(reply(200, R"({"$type":"WorkItem"})"));
  for (const PostCase& c : CASES) {
    SCOPED_TRACE(c.body);
    auto posted = run(post_work_item(*client_, c.issue_id, c.minutes, c.description));
    EXPECT_TRUE(posted) << posted.error().to_string();
    const auto request = only_request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, std::string(c.path) + std::string(POST_FIELDS));
    EXPECT_EQ(request.body, c.body);
  }
}

// A 503 with a 200 queued behind it: only one request goes out, so the post is not retried and the
// 503 is the result.
TEST_F(WorkItemOperations, APostThatFailsIsNotRepeated) {
  const std::string target = "/api/issues/PROJ-1/timeTracking/workItems" + std::string(POST_FIELDS);
  tracker_.script("POST", target, {reply(503, "maintenance"), reply(200, "{}")});
  auto posted = run(post_work_item(*client_, "PROJ-1", 30, "Fix"));
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error().to_string(), "HTTP 503 from " + tracker_.url(target) + ": maintenance");
  EXPECT_EQ(only_request().target, target);
}

// One plain GET with the fields and first-page parameters, the issue id a/b sent as a%2Fb; a
// missing date reads as 0, a missing duration or author as empty, and the unknown $type is
// ignored.
TEST_F(WorkItemOperations, FetchReadsTheListOfOnePlainRequest) {
  const std::string target = "/api/issues/a%2Fb/timeTracking/workItems" + std::string(LIST_FIELDS);
  tracker_.script("GET", target, {reply(200, R"([
    {"id": "8-1", "date": 1700000000000, "duration": {"minutes": 90, "presentation": "1h 30m"},
     "author": {"login": "ann", "fullName": "Ann"}, "text": "Review", "$type": "IssueWorkItem"},
    {"id": "8-2"}
  ])")});
  auto items = run(fetch_work_items(*client_, "a/b"));
  ASSERT_TRUE(items) << items.error().to_string();
  const std::vector<WorkItemFull> expected = {
      {"8-1", 1700000000000, {90, "1h 30m"}, {"ann", "Ann"}, "Review"},
      {"8-2", 0, {}, {}, ""},
  };
  EXPECT_EQ(*items, expected);
  const auto request = only_request();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, target);

  // Blanks around an empty list are accepted.
  tracker_.script("GET", target, {reply(200, " [] ")});
  auto none = run(fetch_work_items(*client_, "a/b"));
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(only_request().target, target);
}

// Both a body that is not a list and an HTTP status fail with the URL of the one request.
TEST_F(WorkItemOperations, FetchFailuresCarryTheRequestUrl) {
  const std::string target = "/api/issues/X/timeTracking/workItems" + std::string(LIST_FIELDS);
  const std::string url = tracker_.url(target);
  tracker_.script("GET", target, {reply(200, "{}")});
  auto not_a_list = run(fetch_work_items(*client_, "X"));
  ASSERT_FALSE(not_a_list);
  EXPECT_EQ(not_a_list.error().to_string(),
            "decode response from " + url +
                ": invalid type: map, expected a sequence at line 1 column 0");
  EXPECT_EQ(only_request().target, target);

  tracker_.script("GET", target, {reply(404, "no issue X")});
  auto missing = run(fetch_work_items(*client_, "X"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "HTTP 404 from " + url + ": no issue X");
  EXPECT_EQ(only_request().target, target);
}

// An issue id and a work-item id, with the target a delete of them must use.
struct DeleteCase {
  std::string_view issue_id;
  std::string_view work_item_id;
  std::string_view target;
};

// Both ids are percent-encoded as separate path segments, and the request has no body and no
// query.
TEST_F(WorkItemOperations, DeleteEncodesBothIds) {
  constexpr DeleteCase CASES[] = {
      {"X", "1-2", "/api/issues/X/timeTracking/workItems/1-2"},
      {"a/b", "c d", "/api/issues/a%2Fb/timeTracking/workItems/c%20d"},
  };
  // The tracker answers a DELETE with an empty 200.
  tracker_.answer_always(reply(200));
  for (const DeleteCase& c : CASES) {
    SCOPED_TRACE(c.target);
    auto deleted = run(delete_work_item_record(*client_, c.issue_id, c.work_item_id));
    EXPECT_TRUE(deleted) << deleted.error().to_string();
    const auto request = only_request();
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.body, "");
  }
}

// As with the post, a refused delete sends one request and leaves the queued 200 unused.
TEST_F(WorkItemOperations, ADeleteRefusedIsNotRetried) {
  const std::string target = "/api/issues/PROJ-1/timeTracking/workItems/4-7";
  tracker_.script("DELETE", target, {reply(404, R"({"error":"Not Found"})"), reply(200)});
  auto deleted = run(delete_work_item_record(*client_, "PROJ-1", "4-7"));
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().to_string(),
            "HTTP 404 from " + tracker_.url(target) + R"(: {"error":"Not Found"})");
  EXPECT_EQ(only_request().target, target);
}

}  // namespace
}  // namespace tessaly::api
