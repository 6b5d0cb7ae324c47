/*
 * Tests query_issues, which sends one search GET with the query percent-encoded and paging
 * appended only when given. It then makes one sprint GET per returned issue, in the order the
 * issues came back. A sprint lookup that fails or cannot be decoded is logged as a warning, and
 * that issue keeps default sprints while the search still succeeds. Only a refused or undecodable
 * search fails the operation, and then no sprint lookup is made. Log lines are captured at warn
 * level for tessaly::api and carry a fixed epoch timestamp.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/capture.h"
#include "platform/log/filter.h"
#include "tessaly/src/api/issue_search.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;

// The target always ends with "&query=", so the query parameter is sent even when no query is
// given.
constexpr std::string_view SEARCH =
    "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,"
    "name)),assignee(fullName,login)&query=";

// Takes the id already encoded, as the test writes the expected path: for example, "A 2/b" becomes
// A%202%2Fb.
std::string sprints_of(std::string_view encoded_id) {
  return "/api/issues/" + std::string(encoded_id) + "/sprints?fields=id,name&$top=100&$skip=0";
}

class IssueSearch : public client::TrackerTest {
 protected:
  // Drains the requests recorded since the last call, in order, so each check sees only the
  // requests of its own case.
  std::vector<std::string> targets() {
    std::vector<std::string> targets;
    for (const auto& request : tracker_.take_requests()) {
      EXPECT_EQ(request.method, "GET");
      targets.push_back(request.target);
    }
    return targets;
  }
};

struct SearchCase {
  std::string_view what;
  std::optional<std::string_view> query;
  std::optional<std::uint32_t> top;
  std::optional<std::uint32_t> skip;
  // tail is the expected suffix of the search target, matched against the rest of the request
  // exactly.
  std::string_view tail;  // after "&query="
};

// No query and an empty query produce the same target. Paging is appended only when given, $top
// before $skip, and zero is still written. 4294967295 is the largest uint32 value, printed in
// decimal.
constexpr SearchCase SEARCH_CASES[] = {
    {"nothing given", std::nullopt, std::nullopt, std::nullopt, ""},
    {"empty query", "", std::nullopt, std::nullopt, ""},
    {"colon, spaces and number sign", "project: A1 #Unresolved", std::nullopt, std::nullopt,
     "project%3A%20A1%20%23Unresolved"},
    {"blank query, sent as it is", " ", std::nullopt, std::nullopt, "%20"},
    {"top only", std::nullopt, 5, std::nullopt, "&$top=5"},
    {"skip only", std::nullopt, std::nullopt, 20, "&$skip=20"},
    {"top and skip, zeros included", "x", 0, 0, "x&$top=0&$skip=0"},
    {"largest top and skip", std::nullopt, 4294967295u, 4294967295u,
     "&$top=4294967295&$skip=4294967295"},
};

TEST_F(IssueSearch, SendsTheQueryEncodedAndPagingOnlyWhenGiven) {
  // Every request gets an empty list, so each case makes exactly one request.
  tracker_.answer_always(reply(200, "[]"));
  for (const SearchCase& c : SEARCH_CASES) {
    SCOPED_TRACE(c.what);
    const auto issues = run(query_issues(*client_, c.query, c.top, c.skip));
    ASSERT_TRUE(issues) << issues.error().to_string();
    EXPECT_TRUE(issues->empty());
    // An empty result makes no sprint lookups.
    EXPECT_EQ(targets(), std::vector<std::string>{std::string(SEARCH) + std::string(c.tail)});
  }
}

TEST_F(IssueSearch, AFailedSprintLookupIsLoggedAndTheSearchGoesOn) {
  plv::log::ScopedCapture log(*plv::log::Filter::parse("tessaly::api=warn"));
  // The second issue's id needs encoding in its sprint path, and the third issue has nothing but
  // its id.
  tracker_.script("GET", std::string(SEARCH) + "x",
                  {reply(200, R"([{"idReadable": "A-1", "assignee": {"login": "ann"}},)"
                              R"( {"idReadable": "A 2/b", "summary": "second"},)"
                              R"( {"idReadable": "A-3"}])")});
  tracker_.script("GET", sprints_of("A-1"),
                  {reply(200, R"([{"id": "s1", "name": "Sprint 1", "isCurrent": true}])")});
  tracker_.script("GET", sprints_of("A%202%2Fb"), {reply(404, R"({"error":"gone"})")});
  // A sprint given as an array is read by position, id then name.
  tracker_.script("GET", sprints_of("A-3"), {reply(200, R"([["s3", "Sprint 3"]])")});

  const auto issues = run(query_issues(*client_, "x", std::nullopt, std::nullopt));
  ASSERT_TRUE(issues) << issues.error().to_string();
  ASSERT_EQ(issues->size(), 3u);
  // Only id and name are asked for: everything else keeps the reader's defaults.
  EXPECT_EQ((*issues)[0].sprints,
            (std::vector<model::Sprint>{{.id = "s1", .name = "Sprint 1", .is_current = true}}));
  // The issue whose lookup failed keeps its search fields and default sprints.
  EXPECT_EQ((*issues)[1], (model::Issue{.id_readable = "A 2/b", .summary = "second"}));
  EXPECT_EQ((*issues)[2].sprints, (std::vector<model::Sprint>{{.id = "s3", .name = "Sprint 3"}}));
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string(SEARCH) + "x", sprints_of("A-1"),
                                                 sprints_of("A%202%2Fb"), sprints_of("A-3")}));
  // The log names the issue by its readable id, unencoded, while the error inside it carries the
  // encoded URL.
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{
                "1970-01-01T00:00:00.000000Z  WARN tessaly::api: could not fetch sprints for "
                "issue; continuing issue=A 2/b error=HTTP 404 from " +
                tracker_.url(sprints_of("A%202%2Fb")) + ": {\"error\":\"gone\"}\n"});
}

TEST_F(IssueSearch, AnUnreadableSprintListIsLoggedLikeAFailedOne) {
  plv::log::ScopedCapture log(*plv::log::Filter::parse("tessaly::api=warn"));
  tracker_.script("GET", std::string(SEARCH), {reply(200, R"([{"idReadable": "A-1"}])")});
  // An object where a list of sprints is expected is a decode error, and it is logged the same way
  // as an HTTP failure.
  tracker_.script("GET", sprints_of("A-1"), {reply(200, R"({"id": "s1"})")});
  const auto issues = run(query_issues(*client_, std::nullopt, std::nullopt, std::nullopt));
  ASSERT_TRUE(issues) << issues.error().to_string();
  EXPECT_EQ(*issues, std::vector<model::Issue>{{.id_readable = "A-1"}});
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "1970-01-01T00:00:00.000000Z  WARN tessaly::api: could not fetch "
                             "sprints for issue; continuing issue=A-1 error=decode response "
                             "from " +
                             tracker_.url(sprints_of("A-1")) +
                             ": invalid type: map, expected a sequence at line 1 column 0\n"});
}

TEST_F(IssueSearch, OnlyTheSearchItselfFailsTheOperation) {
  const std::string search = std::string(SEARCH) + "bad";
  tracker_.script("GET", search, {reply(400, R"({"error":"query"})")});
  const auto refused = run(query_issues(*client_, "bad", std::nullopt, std::nullopt));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "HTTP 400 from " + tracker_.url(search) + R"(: {"error":"query"})");
  // After a refused search, no sprint requests follow.
  EXPECT_EQ(targets(), std::vector<std::string>{search});

  // One unreadable issue spoils the whole list, and no sprint lookup is made.
  tracker_.script("GET", search, {reply(200, R"([{"idReadable": "A-1"}, {"summary": "s"}])")});
  const auto undecodable = run(query_issues(*client_, "bad", std::nullopt, std::nullopt));
  ASSERT_FALSE(undecodable);
  // The second issue lacks idReadable. Column 40 is its closing brace, so decoding fails before
  // any issue is returned.
  EXPECT_EQ(undecodable.error().to_string(),
            "decode response from " + tracker_.url(search) +
                ": missing field `idReadable` at line 1 column 40");
  EXPECT_EQ(targets(), std::vector<std::string>{search});
}

}  // namespace
}  // namespace tessaly::api
