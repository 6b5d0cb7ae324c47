/*
 * Checks the issue-changing calls against a scripted fake tracker. Creation first reads the
 * project list, picks the project whose short name equals the given one exactly, then posts a JSON
 * body naming that project's id. The creation tests cover input checks that send nothing, the
 * lookup, which optional members appear in the body, and how a failure of either request surfaces.
 * Update posts only the given members to the encoded issue path and returns the decoded answer;
 * delete sends one bodiless DELETE; each failure is reported after one request.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/api/issue_changes.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using fixtures::reply;

// Only the first page of projects is scripted; the three projects in SetUp fit in it.
constexpr std::string_view PROJECTS =
    "/api/admin/projects?fields=id,shortName,name,description,archived,leader(id,login,fullName,"
    "email,banned)&$top=100&$skip=0";
constexpr std::string_view CREATE =
    "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,"
    "name))";
constexpr std::string_view UPDATE_TAIL =
    "?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,name))";
constexpr std::string_view CREATED = R"({"idReadable": "A-7", "summary": "S"})";

class IssueChanges : public client::TrackerTest {
 protected:
  // Two projects share short name A, with ids 0-2 and 0-3, so every successful creation below must
  // post project 0-2.
  void SetUp() override {
    tracker_.script("GET", std::string(PROJECTS),
                    {reply(200, R"([{"id": "0-1", "shortName": "B"},)"
                                R"( {"id": "0-2", "shortName": "A"},)"
                                R"( {"id": "0-3", "shortName": "A"}])")});
    tracker_.script("POST", std::string(CREATE), {reply(200, std::string(CREATED))});
  }

  // The body of the one POST sent, after the project lookup.
  std::string created_body() {
    // Takes and clears the recorded requests. With a wrong count it records a failure and returns
    // an empty body, which then fails the caller's comparison too.
    const auto requests = tracker_.take_requests();
    if (requests.size() != 2) {
      ADD_FAILURE() << requests.size() << " requests";
      return "";
    }
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, PROJECTS);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, CREATE);
    // header returns null when the header is absent, so the pointer is tested before the value.
    const std::string* type = requests[1].header("Content-Type");
    EXPECT_TRUE(type != nullptr && *type == "application/json");
    return requests[1].body;
  }
};

struct CheckCase {
  std::string_view what;
  std::string_view project;
  std::string_view summary;
  std::string_view message;
};

// The summary is checked before the project, so a pair of blanks reports the summary. Blank here
// includes non-ASCII white space, not just ASCII spaces, tabs and newlines.
constexpr CheckCase CHECK_CASES[] = {
    {"both blank: the summary is tested first", " ", "\t\n", "summary is required"},
    {"both empty", "", "", "summary is required"},
    {"white-space summary, valid project", "A", "  ", "summary is required"},
    {"ideographic space and no-break space", "A", "\xE3\x80\x80\xC2\xA0", "summary is required"},
    {"blank project", "\xE2\x80\x83", "S", "project short name is required"},
    {"empty project", "", "S", "project short name is required"},
};

TEST_F(IssueChanges, CreationChecksItsInputsBeforeSendingAnything) {
  for (const CheckCase& c : CHECK_CASES) {
    SCOPED_TRACE(c.what);
    const auto issue = run(create_issue_record(*client_, c.project, c.summary, "", "Bug", "ann"));
    ASSERT_FALSE(issue);
    EXPECT_EQ(issue.error().to_string(), c.message);
    // When a check fails, not even the project lookup is sent.
    EXPECT_TRUE(tracker_.take_requests().empty());
  }
}

TEST_F(IssueChanges, CreationLooksTheProjectUpByItsExactShortName) {
  // The short name is not trimmed, so " A" matches no project and the message quotes it as given.
  const auto padded = run(create_issue_record(*client_, " A", "S", "", std::nullopt, std::nullopt));
  ASSERT_FALSE(padded);
  EXPECT_EQ(padded.error().to_string(), "project ' A' not found");
  const auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), 1u);  // the lookup, and no POST
  EXPECT_EQ(requests[0].target, PROJECTS);

  // The first of two projects with the same short name wins.
  const auto issue = run(create_issue_record(*client_, "A", "S", "", std::nullopt, std::nullopt));
  ASSERT_TRUE(issue) << issue.error().to_string();
  EXPECT_EQ(*issue, (model::Issue{.id_readable = "A-7", .summary = "S"}));
  // An empty description and absent type and assignee leave only the project id and the summary in
  // the body.
  EXPECT_EQ(created_body(), R"({"project":{"id":"0-2"},"summary":"S"})");
}

struct BodyCase {
  std::string_view what;
  std::string_view summary;
  std::string_view description;
  std::optional<std::string_view> issue_type;
  std::optional<std::string_view> assignee;
  std::string_view body;
};

// Summary and description are sent untrimmed, the description only when non-empty. Type and
// assignee are trimmed and dropped when blank. customFields holds Type before Assignee and is left
// out when both are absent.
constexpr BodyCase BODY_CASES[] = {
    {"summary untrimmed, nothing else", " S ", "", std::nullopt, std::nullopt,
     R"({"project":{"id":"0-2"},"summary":" S "})"},
    {"white-space description is sent", "S", " ", std::nullopt, std::nullopt,
     R"({"project":{"id":"0-2"},"summary":"S","description":" "})"},
    {"type trimmed", "S", "D", "  Bug ", std::nullopt,
     R"({"project":{"id":"0-2"},"summary":"S","description":"D","customFields":[{"name":"Type",)"
     R"("$type":"SingleEnumIssueCustomField","value":{"name":"Bug"}}]})"},
    {"blank type, assignee trimmed", "S", "", "   ", "\tann\n",
     R"({"project":{"id":"0-2"},"summary":"S","customFields":[{"name":"Assignee",)"
     R"("$type":"SingleUserIssueCustomField","value":{"login":"ann"}}]})"},
    {"both, type first", "S", "", "Task", "bob",
     R"({"project":{"id":"0-2"},"summary":"S","customFields":[{"name":"Type",)"
     R"("$type":"SingleEnumIssueCustomField","value":{"name":"Task"}},{"name":"Assignee",)"
     R"("$type":"SingleUserIssueCustomField","value":{"login":"bob"}}]})"},
    {"both empty", "S", "", "", "", R"({"project":{"id":"0-2"},"summary":"S"})"},
};

TEST_F(IssueChanges, CreationSendsOnlyTheMembersItHas) {
  for (const BodyCase& c : BODY_CASES) {
    SCOPED_TRACE(c.what);
    const auto issue =
        run(create_issue_record(*client_, "A", c.summary, c.description, c.issue_type, c.assignee));
    ASSERT_TRUE(issue) << issue.error().to_string();
    EXPECT_EQ(created_body(), c.body);
  }
}

TEST_F(IssueChanges, CreationPassesTrackerFailuresOn) {
  // This POST override replaces SetUp's success, while the project lookup still answers from
  // SetUp.
  tracker_.script("POST", std::string(CREATE), {reply(502, "gateway")});
  const auto refused = run(create_issue_record(*client_, "A", "S", "", std::nullopt, std::nullopt));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "HTTP 502 from " + tracker_.url(CREATE) + ": gateway");
  EXPECT_EQ(tracker_.take_requests().size(), 2u);  // a POST is never repeated

  // A 200 without idReadable fails to decode. The error carries the same 200 suffix the comment
  // test expects, since the issue was probably created.
  tracker_.script("POST", std::string(CREATE), {reply(200, R"({"summary": "S"})")});
  const auto undecodable =
      run(create_issue_record(*client_, "A", "S", "", std::nullopt, std::nullopt));
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().to_string(),
            "decode response from " + tracker_.url(CREATE) +
                ": missing field `idReadable` at line 1 column 16" +
                "; the tracker answered 200, so the change was probably made: check before "
                "repeating it");

  // A failing lookup is reported with the project list's URL rather than the create URL.
  tracker_.script("GET", std::string(PROJECTS), {reply(503, "busy")});
  const auto no_projects =
      run(create_issue_record(*client_, "A", "S", "", std::nullopt, std::nullopt));
  ASSERT_FALSE(no_projects);
  EXPECT_EQ(no_projects.error().to_string(), "HTTP 503 from " + tracker_.url(PROJECTS) + ": busy");
}

struct UpdateCase {
  std::string_view what;
  std::optional<std::string_view> summary;
  std::optional<std::string_view> description;
  std::string_view body;
};

// Absent members are left out, and present ones are sent untrimmed even when empty. With neither
// given, the body is an empty object that is still posted.
constexpr UpdateCase UPDATE_CASES[] = {
    {"neither", std::nullopt, std::nullopt, "{}"},
    {"empty summary only", "", std::nullopt, R"({"summary":""})"},
    {"description only, untrimmed", std::nullopt, " D ", R"({"description":" D "})"},
    {"both", "S", "", R"({"summary":"S","description":""})"},
};

TEST_F(IssueChanges, UpdateSendsWhatIsGivenAndReturnsTheAnswer) {
  // The id "A 1/2" is percent-encoded into the path, and the same answer is scripted for every
  // case.
  const std::string target = "/api/issues/A%201%2F2" + std::string(UPDATE_TAIL);
  tracker_.script("POST", target, {reply(200, std::string(CREATED))});
  for (const UpdateCase& c : UPDATE_CASES) {
    SCOPED_TRACE(c.what);
    const auto issue = run(update_issue_record(*client_, "A 1/2", c.summary, c.description));
    ASSERT_TRUE(issue) << issue.error().to_string();
    // The result is the decoded answer, not the inputs: even the "neither" case returns summary S.
    EXPECT_EQ(*issue, (model::Issue{.id_readable = "A-7", .summary = "S"}));
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, target);
    EXPECT_EQ(requests[0].body, c.body);
  }

  tracker_.script("POST", target, {reply(500, "broken")});
  const auto failed = run(update_issue_record(*client_, "A 1/2", "S", std::nullopt));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "HTTP 500 from " + tracker_.url(target) + ": broken");
  // One request: the failed update was not repeated.
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

TEST_F(IssueChanges, DeleteSendsOneDeleteOfTheEncodedId) {
  tracker_.script("DELETE", "/api/issues/A%201%2F2", {reply(200, R"({"$type":"Issue"})")});
  const auto deleted = run(delete_issue_record(*client_, "A 1/2"));
  EXPECT_TRUE(deleted) << deleted.error().to_string();
  const auto requests = tracker_.take_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_EQ(requests[0].target, "/api/issues/A%201%2F2");
  // The DELETE carries no body, and the $type answer is accepted as success.
  EXPECT_EQ(requests[0].body, "");

  tracker_.script("DELETE", "/api/issues/A-1", {reply(503, "busy")});
  const auto refused = run(delete_issue_record(*client_, "A-1"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "HTTP 503 from " + tracker_.url("/api/issues/A-1") + ": busy");
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

}  // namespace
}  // namespace tessaly::api
