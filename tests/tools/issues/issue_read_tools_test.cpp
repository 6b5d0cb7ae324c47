/*
 * Tests the read-only issue tools against a scripted fake tracker. Each test scripts replies for
 * exact GET targets, runs one tool through the client, and compares the pretty-printed JSON text,
 * and where it matters the list of targets the tracker received. The target constants spell out
 * the query strings the tools must build, so any change to the requested fields breaks these tests
 * before any rendering is checked. The expected texts fix the defaults the tools fill in for
 * absent members: empty strings, null, zero and false. A failing request surfaces as a
 * ProtocolError with code -32603 that carries the HTTP status, the full URL and the reply body.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/read_as.h"
#include "platform/json/value.h"
#include "src/tools/issues/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

// Ends at "query=", so a search with no query still sends the parameter, empty. Tests append the
// encoded query and any paging themselves.
constexpr std::string_view SEARCH =
    "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,"
    "name)),assignee(fullName,login)&query=";
constexpr std::string_view ISSUE =
    "/api/issues/A-1?fields=idReadable,summary,description,customFields(name,value(login,"
    "fullName,presentation,name,minutes))";
// Comments, work items, sprints, links and activities are all read in pages of 100 from skip 0.
// ACTIVITIES leaves the skip value open because its tests read several pages.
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
constexpr std::string_view ACTIVITIES =
    "/api/issues/A-1/activities?fields=id,timestamp,author(login,fullName),category(id),"
    "field(name,customField(name)),added(name,id,localizedName,shortName,text),"
    "removed(name,id,localizedName,shortName,text)&$top=100&$skip=";

// The per-issue sprint lookup that the search makes asks only for id and name, unlike the full
// SPRINTS target of the single-issue tool. The other sprint members in search output therefore
// come from defaults.
std::string sprints_of(std::string_view id) {
  return "/api/issues/" + std::string(id) + "/sprints?fields=id,name&$top=100&$skip=0";
}

class IssueReadTools : public tessaly::client::TrackerTest {
 protected:
  // The number of elements of a rendered top-level array.
  static std::size_t length_of(const std::string& text) {
    // On a parse error this records a non-fatal failure with the parser's message and returns 0,
    // so the test keeps running and its count check fails as well.
    auto array = plv::json::read_text<plv::json::Array>(text);
    if (!array) {
      ADD_FAILURE() << array.error().to_string();
      return 0;
    }
    return array->size();
  }
};

TEST_F(IssueReadTools, SearchWithoutArgumentsAsksForEverythingOnce) {
  // Only the bare SEARCH target is scripted, so any added $top or $skip would miss the script. The
  // target check confirms exactly one request, and no sprint lookups, for an empty result.
  tracker_.script("GET", std::string(SEARCH), {reply(200, "[]")});
  const ToolText text = run(run_search_issues({}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, "[]");
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(SEARCH)});
}

TEST_F(IssueReadTools, SearchShowsSprintsOnlyWhereThereAreSome) {
  // The '#' of the query is percent-encoded as %23, and the second and third arguments of the call
  // below appear as $top=3 and $skip=4.
  const std::string search = std::string(SEARCH) + "%23Unresolved&$top=3&$skip=4";
  tracker_.script("GET", search,
                  {reply(200, R"([{"idReadable": "A-1", "summary": "One",)"
                              R"( "assignee": {"login": "ann", "fullName": "Ann"},)"
                              R"( "customFields": [{"name": "Assignee",)"
                              R"( "value": {"login": "ann", "fullName": "Ann"}}]},)"
                              R"( {"idReadable": "A-2", "summary": "Two", "description": null},)"
                              R"( {"idReadable": "A-3"}])")});
  // Each found issue gets its own sprint lookup: A-1 has one sprint, A-2 has none, and the lookup
  // for A-3 fails with 500.
  tracker_.script("GET", sprints_of("A-1"), {reply(200, R"([{"id": "s1", "name": "Sprint 1"}])")});
  tracker_.script("GET", sprints_of("A-2"), {reply(200, "[]")});
  tracker_.script("GET", sprints_of("A-3"), {reply(500, "down")});
  const ToolText text = run(run_search_issues({"#Unresolved", 3, 4}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // The reply's assignee member is dropped. A missing or null description and a missing summary
  // become empty strings, and missing customFields become an empty list. The sprints member is
  // written only for A-1: both A-2's empty list and A-3's failed lookup leave it out. The sprint's
  // missing isCurrent, start, finish and archived are filled as false, null, null and false.
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"idReadable\": \"A-1\",\n"
            "    \"summary\": \"One\",\n"
            "    \"description\": \"\",\n"
            "    \"customFields\": [\n"
            "      {\n"
            "        \"name\": \"Assignee\",\n"
            "        \"value\": {\n"
            "          \"login\": \"ann\",\n"
            "          \"fullName\": \"Ann\"\n"
            "        }\n"
            "      }\n"
            "    ],\n"
            "    \"sprints\": [\n"
            "      {\n"
            "        \"id\": \"s1\",\n"
            "        \"name\": \"Sprint 1\",\n"
            "        \"isCurrent\": false,\n"
            "        \"start\": null,\n"
            "        \"finish\": null,\n"
            "        \"archived\": false\n"
            "      }\n"
            "    ]\n"
            "  },\n"
            "  {\n"
            "    \"idReadable\": \"A-2\",\n"
            "    \"summary\": \"Two\",\n"
            "    \"description\": \"\",\n"
            "    \"customFields\": []\n"
            "  },\n"
            "  {\n"
            "    \"idReadable\": \"A-3\",\n"
            "    \"summary\": \"\",\n"
            "    \"description\": \"\",\n"
            "    \"customFields\": []\n"
            "  }\n"
            "]");
  // The failed lookup of A-3 was retried like any GET and did not fail the call.
  EXPECT_EQ(targets(),
            (std::vector<std::string>{search, sprints_of("A-1"), sprints_of("A-2"),
                                      sprints_of("A-3"), sprints_of("A-3"), sprints_of("A-3")}));
}

TEST_F(IssueReadTools, SearchFailsOnlyWhenTheSearchDoes) {
  // Only the search itself is scripted. Its 400 reply fails the whole call, whereas the sprint
  // lookups in the previous test could fail without doing so.
  tracker_.script("GET", std::string(SEARCH) + "x", {reply(400, "bad query")});
  // Passing std::nullopt for both paging arguments leaves $top and $skip out of the target
  // entirely.
  const ToolText text = run(run_search_issues({"x", std::nullopt, std::nullopt}, *client_));
  ASSERT_FALSE(text);
  // The message joins the status, the full URL from tracker_.url and the raw reply body.
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{
                              -32603, "HTTP 400 from " + tracker_.url(std::string(SEARCH) + "x") +
                                          ": bad query"}));
}

class GetIssueTool : public IssueReadTools {
 protected:
  // Scripts a successful reply for each of the five requests the single-issue tool makes. Tests
  // that need another outcome script the same target again afterwards, and the later script is the
  // one answered, as the warning and missing-issue tests rely on.
  void SetUp() override {
    tracker_.script("GET", std::string(ISSUE),
                    {reply(200, R"({"idReadable": "A-1", "summary": "S", "description": "D"})")});
    tracker_.script("GET", std::string(COMMENTS),
                    {reply(200, R"([{"id": "c1", "created": 1, "text": "hi",)"
                                R"( "author": {"login": "ann", "fullName": "Ann"}}])")});
    // The work item's author has no fullName, which the rendering fills with an empty string. The
    // sprint below lacks archived, which is rendered as false.
    tracker_.script("GET", std::string(WORK_ITEMS),
                    {reply(200, R"([{"date": 2, "duration": {"minutes": 90, "presentation":)"
                                R"( "1h 30m"}, "author": {"login": "bob"}, "text": "w"}])")});
    tracker_.script("GET", std::string(SPRINTS),
                    {reply(200, R"([{"id": "s", "name": "S1", "isCurrent": true, "start": 10,)"
                                R"( "finish": 20}])")});
    tracker_.script(
        "GET", std::string(LINKS),
        {reply(200, R"([{"linkType": {"name": "Relates", "localizedName": "Relates",)"
                    R"( "sourceToTarget": "relates to", "targetToSource": "relates to",)"
                    R"( "directed": false}, "issues": [{"idReadable": "B-1", "summary": "b",)"
                    R"( "resolved": 7}]}])")});
  }
};

// Shared expected prefix up to and including the sprints member. It ends in a comma so each test
// can append its own links and warnings. It shows a comment's missing updated time rendered as
// null.
constexpr std::string_view ISSUE_TEXT =
    "{\n"
    "  \"issue\": {\n"
    "    \"idReadable\": \"A-1\",\n"
    "    \"summary\": \"S\",\n"
    "    \"description\": \"D\",\n"
    "    \"customFields\": []\n"
    "  },\n"
    "  \"comments\": [\n"
    "    {\n"
    "      \"id\": \"c1\",\n"
    "      \"created\": 1,\n"
    "      \"updated\": null,\n"
    "      \"text\": \"hi\",\n"
    "      \"author\": {\n"
    "        \"login\": \"ann\",\n"
    "        \"fullName\": \"Ann\"\n"
    "      }\n"
    "    }\n"
    "  ],\n"
    "  \"workItems\": [\n"
    "    {\n"
    "      \"date\": 2,\n"
    "      \"duration\": {\n"
    "        \"minutes\": 90,\n"
    "        \"presentation\": \"1h 30m\"\n"
    "      },\n"
    "      \"author\": {\n"
    "        \"login\": \"bob\",\n"
    "        \"fullName\": \"\"\n"
    "      },\n"
    "      \"text\": \"w\"\n"
    "    }\n"
    "  ],\n"
    "  \"sprints\": [\n"
    "    {\n"
    "      \"id\": \"s\",\n"
    "      \"name\": \"S1\",\n"
    "      \"isCurrent\": true,\n"
    "      \"start\": 10,\n"
    "      \"finish\": 20,\n"
    "      \"archived\": false\n"
    "    }\n"
    "  ],\n";

TEST_F(GetIssueTool, WritesAllSixMembers) {
  const ToolText text = run(run_get_issue({.issue_id = "A-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // Each linked issue is rendered with an empty description and empty customFields added, while
  // resolved keeps the tracker's value. warnings is present and empty when all five requests
  // succeed.
  EXPECT_EQ(*text, std::string(ISSUE_TEXT) +
                       "  \"links\": [\n"
                       "    {\n"
                       "      \"linkType\": {\n"
                       "        \"name\": \"Relates\",\n"
                       "        \"localizedName\": \"Relates\",\n"
                       "        \"sourceToTarget\": \"relates to\",\n"
                       "        \"targetToSource\": \"relates to\",\n"
                       "        \"directed\": false\n"
                       "      },\n"
                       "      \"issues\": [\n"
                       "        {\n"
                       "          \"idReadable\": \"B-1\",\n"
                       "          \"summary\": \"b\",\n"
                       "          \"description\": \"\",\n"
                       "          \"resolved\": 7,\n"
                       "          \"customFields\": []\n"
                       "        }\n"
                       "      ]\n"
                       "    }\n"
                       "  ],\n"
                       "  \"warnings\": []\n"
                       "}");
}

TEST_F(GetIssueTool, AFailedLinksRequestIsOnlyAWarning) {
  // Overrides the links reply from SetUp. The 404 leaves links as an empty list and adds one
  // warning naming the part, status, URL and body, while the call itself still succeeds.
  tracker_.script("GET", std::string(LINKS), {reply(404, "no links here")});
  const ToolText text = run(run_get_issue({.issue_id = "A-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, std::string(ISSUE_TEXT) +
                       "  \"links\": [],\n"
                       "  \"warnings\": [\n"
                       "    \"links: HTTP 404 from " +
                       tracker_.url(LINKS) +
                       ": no links here\"\n"
                       "  ]\n"
                       "}");
}

TEST_F(GetIssueTool, EmptyListsAreWrittenToo) {
  // Every secondary list answers "[]", and each key is still written with an empty array rather
  // than left out.
  for (std::string_view part : {COMMENTS, WORK_ITEMS, SPRINTS, LINKS}) {
    tracker_.script("GET", std::string(part), {reply(200, "[]")});
  }
  const ToolText text = run(run_get_issue({.issue_id = "A-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "{\n"
            "  \"issue\": {\n"
            "    \"idReadable\": \"A-1\",\n"
            "    \"summary\": \"S\",\n"
            "    \"description\": \"D\",\n"
            "    \"customFields\": []\n"
            "  },\n"
            "  \"comments\": [],\n"
            "  \"workItems\": [],\n"
            "  \"sprints\": [],\n"
            "  \"links\": [],\n"
            "  \"warnings\": []\n"
            "}");
}

TEST_F(GetIssueTool, AMissingIssueIsTheCallsError) {
  tracker_.script("GET", std::string(ISSUE), {reply(404, R"({"error":"Not Found"})")});
  const ToolText text = run(run_get_issue({.issue_id = "A-1"}, *client_));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, "HTTP 404 from " + tracker_.url(ISSUE) +
                                                               R"(: {"error":"Not Found"})"}));
  // Only the issue itself was requested. Its failure ends the call before the comments, work
  // items, sprints and links requests, which shows the issue is fetched first.
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(ISSUE)});
}

class ActivitiesTool : public IssueReadTools {
 protected:
  // A history of `entries` activities, each a minimal one, in pages of 100.
  void serve_history(std::size_t entries) {
    // Scripts one page past the last non-empty one. For 250 entries, skip runs 0, 100, 200 and
    // 300, giving 100, 100, 50 and 0 items; for 230, the page at 200 holds 30. The empty page
    // answers a reader that asks beyond the end.
    for (std::size_t skip = 0; skip <= entries + 100; skip += 100) {
      std::string page = "[";
      // Items run from skip up to the smaller of entries and skip + 100, with ids a0, a1 and so
      // on, and commas only between items.
      for (std::size_t i = skip; i < entries && i < skip + 100; ++i) {
        if (i > skip) page += ",";
        page += "{\"id\": \"a" + std::to_string(i) + "\"}";
      }
      tracker_.script("GET", std::string(ACTIVITIES) + std::to_string(skip),
                      {reply(200, page + "]")});
    }
  }

  // Builds the expected ACTIVITIES targets for the given skip values, in the order given.
  std::vector<std::string> pages(std::initializer_list<std::size_t> skips) {
    std::vector<std::string> pages;
    for (std::size_t skip : skips) pages.push_back(std::string(ACTIVITIES) + std::to_string(skip));
    return pages;
  }
};

TEST_F(ActivitiesTool, WithoutLimitReadsOnePage) {
  serve_history(250);
  const ToolText text =
      run(run_get_issue_activities({.issue_id = "A-1", .limit = std::nullopt}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // Without a limit only the first page is read, so just 100 of the 250 entries come back.
  EXPECT_EQ(length_of(text->text()), 100u);
  EXPECT_EQ(targets(), pages({0}));
}

TEST_F(ActivitiesTool, TheLimitDecidesThePages) {
  serve_history(230);
  // With a limit of 0 the tool still requests page 0, yet it renders an empty array.
  const ToolText none = run(run_get_issue_activities({.issue_id = "A-1", .limit = 0}, *client_));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, "[]");
  // The second check below starts again at page 0, which shows that targets() reports only the
  // requests made since its previous call.
  EXPECT_EQ(targets(), pages({0}));

  // A limit of 250 over 230 entries reads the pages at skip 0, 100 and 200. The third page brings
  // only 30 items, fewer than 100, so no request goes to skip 300 and all 230 are returned.
  const ToolText all = run(run_get_issue_activities({.issue_id = "A-1", .limit = 250}, *client_));
  ASSERT_TRUE(all) << all.error().message;
  EXPECT_EQ(length_of(all->text()), 230u);
  EXPECT_EQ(targets(), pages({0, 100, 200}));
}

TEST_F(ActivitiesTool, WritesEachActivityWithAllSevenMembers) {
  // Only page 0 is scripted. Even with a limit of 2 the request still asks for $top=100, and the
  // reply holds just two activities.
  tracker_.script(
      "GET", std::string(ACTIVITIES) + "0",
      {reply(200, R"([{"id": "1-1", "timestamp": 5, "author": {"login": "ann", "fullName": "Ann"},)"
                  R"( "category": {"id": "CustomFieldCategory"},)"
                  R"( "field": {"name": "State", "customField": {"name": "State"}},)"
                  R"( "added": [{"name": "Fixed", "id": "9"}], "removed": [{"name": "Open"}]},)"
                  R"( {"id": "1-2", "field": {"name": "summary"}, "added": "new"}])")});
  const ToolText text = run(run_get_issue_activities({.issue_id = "A-1", .limit = 2}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // The second activity shows the defaults. A missing timestamp becomes 0, and missing author and
  // category strings become empty. A missing customField or removed becomes null, and added passes
  // through as a plain string rather than a list.
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"id\": \"1-1\",\n"
            "    \"timestamp\": 5,\n"
            "    \"author\": {\n"
            "      \"login\": \"ann\",\n"
            "      \"fullName\": \"Ann\"\n"
            "    },\n"
            "    \"category\": {\n"
            "      \"id\": \"CustomFieldCategory\"\n"
            "    },\n"
            "    \"field\": {\n"
            "      \"name\": \"State\",\n"
            "      \"customField\": {\n"
            "        \"name\": \"State\"\n"
            "      }\n"
            "    },\n"
            "    \"added\": [\n"
            "      {\n"
            "        \"name\": \"Fixed\",\n"
            "        \"id\": \"9\"\n"
            "      }\n"
            "    ],\n"
            "    \"removed\": [\n"
            "      {\n"
            "        \"name\": \"Open\"\n"
            "      }\n"
            "    ]\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"1-2\",\n"
            "    \"timestamp\": 0,\n"
            "    \"author\": {\n"
            "      \"login\": \"\",\n"
            "      \"fullName\": \"\"\n"
            "    },\n"
            "    \"category\": {\n"
            "      \"id\": \"\"\n"
            "    },\n"
            "    \"field\": {\n"
            "      \"name\": \"summary\",\n"
            "      \"customField\": null\n"
            "    },\n"
            "    \"added\": \"new\",\n"
            "    \"removed\": null\n"
            "  }\n"
            "]");
}

TEST_F(ActivitiesTool, AFailedPageFailsTheCall) {
  serve_history(250);
  // Re-scripting skip 100 replaces the page served by serve_history. With a limit of 200 the tool
  // needs that page, and its 403 fails the whole call instead of returning the first 100.
  tracker_.script("GET", std::string(ACTIVITIES) + "100", {reply(403, "no")});
  const ToolText text = run(run_get_issue_activities({.issue_id = "A-1", .limit = 200}, *client_));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{
                              -32603, "HTTP 403 from " +
                                          tracker_.url(std::string(ACTIVITIES) + "100") + ": no"}));
}

// Unlike ISSUE, this target also asks for $type and text inside values, and for no issue-level
// field besides customFields.
constexpr std::string_view CUSTOM_FIELDS =
    "/api/issues/A-1?fields=customFields(name,value($type,name,presentation,fullName,login,"
    "minutes,text))";

TEST_F(IssueReadTools, CustomFieldsAreTheListAlone) {
  tracker_.script("GET", std::string(CUSTOM_FIELDS),
                  {reply(200, R"({"idReadable": "A-1", "customFields": [{"name": "Priority",)"
                              R"( "value": {"$type": "EnumBundleElement", "name": "High"}},)"
                              R"( {"name": "Estimation", "value": null}]})")});
  const ToolText text = run(run_list_issue_custom_fields({.issue_id = "A-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // The output is only the customFields array: idReadable is dropped, $type is kept, and a null
  // value stays null.
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"name\": \"Priority\",\n"
            "    \"value\": {\n"
            "      \"$type\": \"EnumBundleElement\",\n"
            "      \"name\": \"High\"\n"
            "    }\n"
            "  },\n"
            "  {\n"
            "    \"name\": \"Estimation\",\n"
            "    \"value\": null\n"
            "  }\n"
            "]");

  // A reply without customFields renders as an empty array rather than an error.
  tracker_.script("GET", std::string(CUSTOM_FIELDS), {reply(200, R"({"idReadable": "A-1"})")});
  const ToolText none = run(run_list_issue_custom_fields({.issue_id = "A-1"}, *client_));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, "[]");
}

TEST_F(IssueReadTools, AttachmentsAreWrittenInFull) {
  const std::string target =
      "/api/issues/A-1/attachments?fields=id,name,url,size,mimeType,created,author(login,fullName)"
      "&$top=100&$skip=0";
  tracker_.script("GET", target,
                  {reply(200, R"([{"id": "8-1", "name": "log.txt", "url": "/files/8-1",)"
                              R"( "size": 2048, "mimeType": "text/plain", "created": 99,)"
                              R"( "author": {"login": "ann", "fullName": "Ann"}}])")});
  const ToolText text = run(run_list_issue_attachments({.issue_id = "A-1"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  // Every requested attachment member passes through unchanged, including the relative url and the
  // numeric size and created.
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"id\": \"8-1\",\n"
            "    \"name\": \"log.txt\",\n"
            "    \"url\": \"/files/8-1\",\n"
            "    \"size\": 2048,\n"
            "    \"mimeType\": \"text/plain\",\n"
            "    \"created\": 99,\n"
            "    \"author\": {\n"
            "      \"login\": \"ann\",\n"
            "      \"fullName\": \"Ann\"\n"
            "    }\n"
            "  }\n"
            "]");

  tracker_.script("GET", target, {reply(200, "[]")});
  const ToolText none = run(run_list_issue_attachments({.issue_id = "A-1"}, *client_));
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, "[]");
}

TEST_F(IssueReadTools, LinkTypesLeaveOutAbsentTexts) {
  tracker_.script(
      "GET",
      "/api/issueLinkTypes?fields=name,localizedName,sourceToTarget,targetToSource,directed"
      "&$top=100&$skip=0",
      {reply(200, R"([{"name": "Depend", "sourceToTarget": "is required for",)"
                  R"( "targetToSource": "depends on", "directed": true},)"
                  R"( {"name": "Relates", "localizedName": null}])")});
  // This tool takes only the client. The target has no issue in it, and it is paged like the other
  // lists.
  const ToolText text = run(run_list_link_types(*client_));
  ASSERT_TRUE(text) << text.error().message;
  // Absent texts are left out of the rendering rather than filled in, and a null localizedName is
  // treated the same way. A missing directed becomes false.
  EXPECT_EQ(*text,
            "[\n"
            "  {\n"
            "    \"name\": \"Depend\",\n"
            "    \"sourceToTarget\": \"is required for\",\n"
            "    \"targetToSource\": \"depends on\",\n"
            "    \"directed\": true\n"
            "  },\n"
            "  {\n"
            "    \"name\": \"Relates\",\n"
            "    \"directed\": false\n"
            "  }\n"
            "]");
}

}  // namespace
}  // namespace plovane::tools
