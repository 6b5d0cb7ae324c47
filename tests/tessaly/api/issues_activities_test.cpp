/*
 * Runs fetch_issue_activities against a fake tracker that serves an issue history page by page.
 * serve_history scripts every page that a history of a given size yields. Each paging case checks
 * the entries returned, whose id and timestamp encode their position, and the exact list of page
 * targets requested. Further tests make one page fail, expecting the whole call to fail, and check
 * that the issue id is percent-encoded.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/api/issue_activities.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;

constexpr std::string_view BASE =
    "/api/issues/A-1/activities?fields=id,timestamp,author(login,fullName),category(id),"
    "field(name,customField(name)),added(name,id,localizedName,shortName,text),"
    "removed(name,id,localizedName,shortName,text)";

std::string page_target(std::size_t skip) {
  // page_target(200) gives BASE followed by &$top=100&$skip=200.
  return std::string(BASE) + "&$top=100&$skip=" + std::to_string(skip);
}

// Entries numbered from `first`, in the array form the reader also accepts.
std::string page_body(std::size_t first, std::size_t count) {
  // page_body(2, 2) gives [["a2",2],["a3",3]], so entry i carries id a<i> and timestamp i, which
  // the paging test checks.
  std::string body = "[";
  for (std::size_t i = first; i < first + count; ++i) {
    if (i > first) body += ",";
    body += "[\"a" + std::to_string(i) + "\"," + std::to_string(i) + "]";
  }
  return body + "]";
}

class IssueActivities : public client::TrackerTest {
 protected:
  // A tracker whose history holds `entries` activities, served in pages of 100.
  void serve_history(std::size_t entries) {
    // Skips run one page past the history, so a history ending on a full page also has its empty
    // page. For 250 entries this scripts skips 0, 100 and 200 with 100, 100 and 50 entries, and
    // skip 300 empty.
    for (std::size_t skip = 0; skip <= entries + 100; skip += 100) {
      const std::size_t count = skip >= entries ? 0 : std::min<std::size_t>(100, entries - skip);
      tracker_.script("GET", page_target(skip), {reply(200, page_body(skip, count))});
    }
  }
};

struct PagingCase {
  std::uint32_t limit;
  std::size_t history;
  std::vector<std::size_t> skips;
  std::size_t returned;
};

TEST_F(IssueActivities, ReadsPagesUntilAShortPageOrTheLimit) {
  // For {150, 250}, page 0 gives 100 entries, below the limit, and page 100 gives 100 more; the
  // 200 are cut to 150 with no third request. For {250, 230}, the 30-entry page at skip 200 is
  // short and ends the reading.
  const PagingCase cases[] = {
      {100, 250, {0}, 100},       // a full first page already meets the limit
      {150, 250, {0, 100}, 150},  // cut to the limit
      {0, 250, {0}, 0},           // one page is always read
      {250, 230, {0, 100, 200}, 230},
      {100, 0, {0}, 0},
      {300, 200, {0, 100, 200}, 200},  // two full pages, then an empty one
      {5, 3, {0}, 3},
      {4294967295u, 120, {0, 100}, 120},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", history " << c.history);
    serve_history(c.history);
    const auto activities = run(fetch_issue_activities(*client_, "A-1", c.limit));
    ASSERT_TRUE(activities) << activities.error().to_string();
    ASSERT_EQ(activities->size(), c.returned);
    for (std::size_t i = 0; i < c.returned; ++i) {
      // Appended, not "a" + text: g++ 12 warns falsely (-Wrestrict) on the inlined insert.
      EXPECT_EQ((*activities)[i].id, std::string("a").append(std::to_string(i)));
      EXPECT_EQ((*activities)[i].timestamp, static_cast<std::int64_t>(i));
    }
    std::vector<std::string> expected;
    for (std::size_t skip : c.skips) expected.push_back(page_target(skip));
    std::vector<std::string> targets;
    for (const auto& request : tracker_.take_requests()) targets.push_back(request.target);
    EXPECT_EQ(targets, expected);
  }
}

TEST_F(IssueActivities, AFailedPageFailsTheWholeHistory) {
  serve_history(300);
  // Page 100 now holds an entry without an id, so the first page's entries are discarded along
  // with it, and the error names that page's URL.
  tracker_.script("GET", page_target(100), {reply(200, R"([{"timestamp": 1}])")});
  const auto undecodable = run(fetch_issue_activities(*client_, "A-1", 300));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().to_string(), "decode response from " +
                                                 tracker_.url(page_target(100)) +
                                                 ": missing field `id` at line 1 column 17");
  // Page 0 and the failing page 100, and nothing after.
  EXPECT_EQ(tracker_.take_requests().size(), 2u);

  tracker_.script("GET", page_target(100), {reply(403, "forbidden")});
  const auto refused = run(fetch_issue_activities(*client_, "A-1", 300));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "HTTP 403 from " + tracker_.url(page_target(100)) + ": forbidden");
}

TEST_F(IssueActivities, EncodesTheIssueId) {
  const std::string target = "/api/issues/A%201%2F2" +
                             std::string(BASE).substr(std::string_view("/api/issues/A-1").size()) +
                             "&$top=100&$skip=0";
  tracker_.script("GET", target, {reply(200, "[]")});
  const auto activities = run(fetch_issue_activities(*client_, "A 1/2", 100));
  ASSERT_TRUE(activities) << activities.error().to_string();
  EXPECT_TRUE(activities->empty());
}

}  // namespace
}  // namespace tessaly::api
