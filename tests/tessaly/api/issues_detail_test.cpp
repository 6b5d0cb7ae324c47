/*
 * Checks fetch_issue_detail, which requests the issue and then its comments, work items, sprints
 * and links, in that order, each by a path built from the requested id. SetUp scripts a small
 * readable answer for all five, and each test overrides the paths it needs. A failure of the issue
 * itself fails the whole call with no further request. A failed later part is left empty and adds
 * a warning prefixed with the part's label. Link entries are also decoded one by one, and
 * unreadable ones are skipped with a warning.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/api/issue_detail.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;

constexpr std::string_view ISSUE =
    "/api/issues/A-1?fields=idReadable,summary,description,customFields(name,value(login,"
    "fullName,presentation,name,minutes))";
constexpr std::string_view COMMENTS =
    "/api/issues/A-1/"
    "comments?fields=id,created,updated,text,author(login,fullName)&$top=100&$skip=0";
constexpr std::string_view WORK_ITEMS =
    "/api/issues/A-1/timeTracking/workItems?fields=date,duration(minutes,presentation),"
    "author(login,fullName),text&$top=100&$skip=0";
constexpr std::string_view SPRINTS =
    "/api/issues/A-1/sprints?fields=id,name,isCurrent,start,finish,archived&$top=100&$skip=0";
constexpr std::string_view LINKS =
    "/api/issues/A-1/links?fields=linkType(name,localizedName,sourceToTarget,targetToSource,"
    "directed),issues(idReadable,summary,resolved)&$top=100&$skip=0";

// Requests of a run in which no part is retried, in the order fetch_issue_detail sends them.
const std::vector<std::string> ALL_FIVE{std::string(ISSUE), std::string(COMMENTS),
                                        std::string(WORK_ITEMS), std::string(SPRINTS),
                                        std::string(LINKS)};

class IssueDetailTest : public client::TrackerTest {
 protected:
  // Every part answers with something small and readable unless a test says otherwise.
  void SetUp() override {
    // The issue needs only its readable id, and each list holds one entry that decodes with
    // defaults for the rest.
    tracker_.script("GET", std::string(ISSUE), {reply(200, R"({"idReadable": "A-1"})")});
    tracker_.script("GET", std::string(COMMENTS), {reply(200, R"([{"id": "c1"}])")});
    tracker_.script("GET", std::string(WORK_ITEMS), {reply(200, R"([{"date": 5}])")});
    tracker_.script("GET", std::string(SPRINTS), {reply(200, R"([{"id": "s", "name": "S"}])")});
    tracker_.script("GET", std::string(LINKS), {reply(200, R"([{"issues": []}])")});
  }

  // Takes and clears the recorded requests, so each call of targets sees only what was sent since
  // the previous one.
  std::vector<std::string> targets() {
    std::vector<std::string> targets;
    for (const auto& request : tracker_.take_requests()) targets.push_back(request.target);
    return targets;
  }
};

TEST_F(IssueDetailTest, GathersTheFivePartsInOrder) {
  // Overrides SetUp's issue to show that summary, description and custom fields reach the result.
  tracker_.script(
      "GET", std::string(ISSUE),
      {reply(200, R"({"idReadable": "A-1", "summary": "S", "description": "D",)"
                  R"( "customFields": [{"name": "Spent", "value": {"minutes": 3}}]})")});
  const auto detail = run(fetch_issue_detail(*client_, "A-1"));
  ASSERT_TRUE(detail) << detail.error().to_string();
  EXPECT_EQ(detail->issue.summary, "S");
  EXPECT_EQ(detail->issue.description, "D");
  ASSERT_EQ(detail->issue.custom_fields.size(), 1u);
  EXPECT_EQ(detail->comments, std::vector<model::IssueComment>{{.id = "c1"}});
  EXPECT_EQ(detail->work_items, std::vector<model::WorkItem>{{.date = 5}});
  EXPECT_EQ(detail->sprints, (std::vector<model::Sprint>{{.id = "s", .name = "S"}}));
  // {"issues": []} decodes to a default-constructed link.
  EXPECT_EQ(detail->links, std::vector<model::IssueLink>{{}});
  EXPECT_TRUE(detail->warnings.empty());
  EXPECT_EQ(targets(), ALL_FIVE);
}

TEST_F(IssueDetailTest, AMissingIssueEndsItAfterOneRequest) {
  // A 404 on the issue is final: the error is returned and none of the four parts is requested.
  tracker_.script("GET", std::string(ISSUE), {reply(404, R"({"error":"Not Found"})")});
  const auto detail = run(fetch_issue_detail(*client_, "A-1"));
  ASSERT_FALSE(detail);
  EXPECT_EQ(detail.error().to_string(),
            "HTTP 404 from " + tracker_.url(ISSUE) + R"(: {"error":"Not Found"})");
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(ISSUE)});

  // An issue without idReadable fails to decode and likewise ends the call after one request.
  tracker_.script("GET", std::string(ISSUE), {reply(200, R"({"summary": "no id"})")});
  const auto undecodable = run(fetch_issue_detail(*client_, "A-1"));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().to_string(),
            "decode response from " + tracker_.url(ISSUE) +
                ": missing field `idReadable` at line 1 column 20");
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(ISSUE)});
}

TEST_F(IssueDetailTest, AServerErrorOnTheCommentsBecomesAWarningAndTheRestIsStillFetched) {
  // With three 500 answers, the comments request is sent three times, and the warning carries the
  // last answer's text, down 3.
  tracker_.script("GET", std::string(COMMENTS),
                  {reply(500, "down 1"), reply(500, "down 2"), reply(500, "down 3")});
  const auto detail = run(fetch_issue_detail(*client_, "A-1"));
  ASSERT_TRUE(detail) << detail.error().to_string();
  EXPECT_TRUE(detail->comments.empty());
  EXPECT_EQ(detail->work_items.size(), 1u);
  EXPECT_EQ(detail->sprints.size(), 1u);
  EXPECT_EQ(detail->links.size(), 1u);
  EXPECT_EQ(detail->warnings, std::vector<std::string>{"comments: HTTP 500 from " +
                                                       tracker_.url(COMMENTS) + ": down 3"});
  // The retries of comments come before the remaining parts, so the parts are fetched one after
  // another.
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string(ISSUE), std::string(COMMENTS),
                                                 std::string(COMMENTS), std::string(COMMENTS),
                                                 std::string(WORK_ITEMS), std::string(SPRINTS),
                                                 std::string(LINKS)}));
}

struct PartFailure {
  std::string_view label;
  std::string_view target;
};

// Labels are the warning prefixes, in request order.
constexpr PartFailure PART_FAILURES[] = {
    {"comments", COMMENTS},
    {"work items", WORK_ITEMS},
    {"sprints", SPRINTS},
    {"links", LINKS},
};

TEST_F(IssueDetailTest, EachFailedPartIsEmptyWithItsOwnLabel) {
  for (const PartFailure& failure : PART_FAILURES) {
    SCOPED_TRACE(failure.label);
    // Calling SetUp again re-scripts every path with success, replacing the previous iteration's
    // 403 override.
    SetUp();
    // A 403 is not retried, so each path still appears once in the targets.
    tracker_.script("GET", std::string(failure.target), {reply(403, "no")});
    const auto detail = run(fetch_issue_detail(*client_, "A-1"));
    ASSERT_TRUE(detail) << detail.error().to_string();
    // Only the failed part is empty; the others keep their one entry from SetUp.
    EXPECT_EQ(detail->comments.empty(), failure.target == COMMENTS);
    EXPECT_EQ(detail->work_items.empty(), failure.target == WORK_ITEMS);
    EXPECT_EQ(detail->sprints.empty(), failure.target == SPRINTS);
    EXPECT_EQ(detail->links.empty(), failure.target == LINKS);
    EXPECT_EQ(detail->warnings,
              std::vector<std::string>{std::string(failure.label) + ": HTTP 403 from " +
                                       tracker_.url(failure.target) + ": no"});
    EXPECT_EQ(targets(), ALL_FIVE);
  }
}

TEST_F(IssueDetailTest, WarningsKeepTheOrderOfTheRequests) {
  tracker_.script("GET", std::string(COMMENTS), {reply(404, "c")});
  // A null text makes the whole work-item list fail to decode. An object where a list is expected
  // fails the links the same way. Each becomes a warning rather than an error.
  tracker_.script("GET", std::string(WORK_ITEMS), {reply(200, R"([{"text": null}])")});
  tracker_.script("GET", std::string(SPRINTS), {reply(401, "s")});
  tracker_.script("GET", std::string(LINKS), {reply(200, R"({"not": "a list"})")});
  const auto detail = run(fetch_issue_detail(*client_, "A-1"));
  ASSERT_TRUE(detail) << detail.error().to_string();
  // Warnings appear in the order comments, work items, sprints, links, whatever their kind of
  // failure.
  EXPECT_EQ(detail->warnings, (std::vector<std::string>{
                                  "comments: HTTP 404 from " + tracker_.url(COMMENTS) + ": c",
                                  "work items: decode response from " + tracker_.url(WORK_ITEMS) +
                                      ": invalid type: null, expected a string at line 1 column 14",
                                  "sprints: HTTP 401 from " + tracker_.url(SPRINTS) + ": s",
                                  "links: decode response from " + tracker_.url(LINKS) +
                                      ": invalid type: map, expected a sequence at line 1 column 0",
                              }));
}

TEST_F(IssueDetailTest, UnreadableLinkEntriesAreSkippedOneByOne) {
  tracker_.script("GET", std::string(SPRINTS), {reply(404, "s")});
  // Entry 0 reads. Entry 1 is dropped whole because one of its issues lacks an id. Entry 2 is a
  // string. Entry 3 uses the array form: link type, then issues as [id, summary] pairs.
  tracker_.script(
      "GET", std::string(LINKS),
      {reply(200, R"([{"linkType": {"name": "Relates"}, "issues": [{"idReadable": "B-1"}]},)"
                  R"( {"linkType": {"name": "Depends"}, "issues": [{"idReadable": "B-2"},)"
                  R"( {"summary": "no id"}]},)"
                  R"( "not a link",)"
                  R"( [{"name": "Duplicates", "directed": true}, [["B-3", "dup"]]]])")});
  const auto detail = run(fetch_issue_detail(*client_, "A-1"));
  ASSERT_TRUE(detail) << detail.error().to_string();
  // Entries 0 and 3 remain.
  ASSERT_EQ(detail->links.size(), 2u);
  EXPECT_EQ(detail->links[0].link_type.name, "Relates");
  EXPECT_EQ(detail->links[0].issues, std::vector<model::Issue>{{.id_readable = "B-1"}});
  EXPECT_EQ(detail->links[1].link_type,
            (model::IssueLinkType{.name = "Duplicates", .directed = true}));
  EXPECT_EQ(detail->links[1].issues,
            (std::vector<model::Issue>{{.id_readable = "B-3", .summary = "dup"}}));
  // Positions count every entry, and the skipped ones follow the failures before them.
  EXPECT_EQ(detail->warnings,
            (std::vector<std::string>{
                "sprints: HTTP 404 from " + tracker_.url(SPRINTS) + ": s",
                "links: skipped entry 1: missing field `idReadable`",
                "links: skipped entry 2: invalid type: string \"not a link\", expected struct "
                "IssueLink",
            }));
}

TEST_F(IssueDetailTest, TheIdIsEncodedAnewInEveryPath) {
  std::vector<std::string> encoded;
  // Each expected path swaps the A-1 prefix for the encoded form of "A 1/2", keeping its own
  // suffix.
  for (const std::string& target : ALL_FIVE) {
    encoded.push_back("/api/issues/A%201%2F2" +
                      target.substr(std::string_view("/api/issues/A-1").size()));
  }
  // Only the encoded issue path is given an answer, so the four parts fail with one warning each,
  // yet their requests still show the encoded id.
  tracker_.script("GET", encoded[0], {reply(200, R"({"idReadable": "A-1"})")});
  const auto detail = run(fetch_issue_detail(*client_, "A 1/2"));
  ASSERT_TRUE(detail) << detail.error().to_string();
  EXPECT_EQ(detail->warnings.size(), 4u);
  EXPECT_EQ(targets(), encoded);

  // The fetched issue's own id is not used for the later parts.
  tracker_.script("GET", std::string(ISSUE), {reply(200, R"({"idReadable": "OTHER-9"})")});
  const auto renamed = run(fetch_issue_detail(*client_, "A-1"));
  ASSERT_TRUE(renamed) << renamed.error().to_string();
  EXPECT_EQ(renamed->issue.id_readable, "OTHER-9");
  EXPECT_TRUE(renamed->warnings.empty());
  EXPECT_EQ(targets(), ALL_FIVE);
}

}  // namespace
}  // namespace tessaly::api
