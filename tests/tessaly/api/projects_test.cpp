/*
 * Tests the project operations against a tracker scripted by exact request target: reading the
 * project list, looking a project up by short name, and the two follow-ups that resolve a short
 * name to an id before asking for state values or VCS processors. Each test scripts answers, runs
 * an operation through the inherited client, then drains the recorded requests with targets() to
 * check what was sent, in order. Every lookup and follow-up starts from the same list request, so
 * a miss or failure there is checked to stop it before any further request. Decoding cases pin the
 * exact error text, including the line and column where a response body fails to parse.
 */
#include "tessaly/src/api/projects.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/fixtures/fake_tracker.h"
#include "tests/tessaly/client/tracker_test.h"

namespace tessaly::api {
namespace {

using client::ClientError;
using fixtures::reply;
using model::BundleValue;
using model::Project;

// The single list page every lookup and follow-up here starts with; the lists scripted in this
// file are shorter than 100 entries, so no second page is asked for.
constexpr std::string_view LIST =
    "/api/admin/projects?fields=id,shortName,name,description,archived,"
    "leader(id,login,fullName,email,banned)&$top=100&$skip=0";
// The custom fields of project 0-1, asked for by fetch_project_states once a short name resolves
// to 0-1; the id needs no percent-encoding, so it appears as is.
constexpr std::string_view STATES_OF_0_1 =
    "/api/admin/projects/0-1/customFields?fields=field(name),bundle(values(name,description,"
    "isResolved))&$top=100&$skip=0";
// The plugin settings of project 0-1, asked for by fetch_vcs_processors; it is one object, so
// unlike the two lists it carries no paging parameters.
constexpr std::string_view PLUGINS_OF_0_1 =
    "/api/admin/projects/0-1?fields=plugins(vcsIntegrationSettings(processors($type,enabled,path,"
    "server(url))))";

// Projects whose short names differ only in case, in surrounding blanks, or not at all.
constexpr std::string_view LOOKALIKES = R"([
  {"id": "0-1", "shortName": "PROJ", "name": "Main"},
  {"id": "0-2", "shortName": "proj"},
  {"id": "0-3", "shortName": " PROJ"},
  {"id": "0-4", "shortName": "DUP", "name": "first"},
  {"id": "0-5", "shortName": "DUP", "name": "second"},
  {"id": "0-6", "shortName": ""},
  {"id": "0-7", "shortName": "\u00e9"}
])";

// Adds a targets() that also checks that every drained request was a GET, since every operation
// here only reads.
class ProjectOperations : public client::TrackerTest {
 protected:
  // Takes the requests recorded so far, so each call sees only those made after the previous call
  // and the next comparison starts clean.
  std::vector<std::string> targets() {
    std::vector<std::string> targets;
    for (const auto& request : tracker_.take_requests()) {
      EXPECT_EQ(request.method, "GET");
      targets.push_back(request.target);
    }
    return targets;
  }

  // One scripted reply answers every later request to the list target, as the lookup loop below
  // makes twenty list requests on one script.
  void script_list(std::string_view body) {
    tracker_.script("GET", std::string(LIST), {reply(200, std::string(body))});
  }
};

// One short name to look up in LOOKALIKES, with either the id it must resolve to or the exact text
// of its miss.
struct LookupCase {
  std::string_view short_name;
  std::string_view id;     // empty when no project matches
  std::string_view error;  // the display text of a miss
};

// Matching is byte for byte: no case folding, no trimming, no prefix match and no Unicode
// normalisation, so 'Proj', 'PROJ ' and 'PRO' miss, and a duplicated short name yields the earlier
// entry.
TEST_F(ProjectOperations, LookupMatchesTheShortNameByteForByte) {
  constexpr LookupCase CASES[] = {
      {"PROJ", "0-1", ""},
      {"proj", "0-2", ""},
      {" PROJ", "0-3", ""},
      {"DUP", "0-4", ""},  // the first of two in the tracker's order
      {"", "0-6", ""},
      {"\xC3\xA9", "0-7", ""},  // the escaped name, once read, is the same bytes
      {"Proj", "", "project 'Proj' not found"},
      {"PROJ ", "", "project 'PROJ ' not found"},
      {"PRO", "", "project 'PRO' not found"},
      {"E\xCC\x81", "", "project 'E\xCC\x81' not found"},  // not normalised either
  };
  // One script serves all ten cases, each making two list requests.
  script_list(LOOKALIKES);
  for (const LookupCase& c : CASES) {
    SCOPED_TRACE(c.short_name);
    // Both lookups run for every case; find_project_by_short_name yields the whole project,
    // resolve_project only its id, and they must agree on every hit and miss.
    auto project = run(find_project_by_short_name(*client_, c.short_name));
    auto id = run(resolve_project(*client_, c.short_name));
    // No cache: every lookup reads the whole list again.
    EXPECT_EQ(targets(), (std::vector<std::string>{std::string(LIST), std::string(LIST)}));
    // A miss is a plain message error, not an HTTP or decode failure, and both calls give the same
    // text with the name in quotes.
    if (c.id.empty()) {
      ASSERT_FALSE(project);
      ASSERT_FALSE(id);
      EXPECT_EQ(project.error().to_string(), c.error);
      EXPECT_EQ(id.error().to_string(), c.error);
      EXPECT_TRUE(std::holds_alternative<ClientError::Message>(id.error().kind()));
      continue;
    }
    ASSERT_TRUE(project) << project.error().to_string();
    ASSERT_TRUE(id) << id.error().to_string();
    EXPECT_EQ(project->id, c.id);
    // The found project keeps its stored short name, which equals the query exactly.
    EXPECT_EQ(project->short_name, c.short_name);
    EXPECT_EQ(*id, c.id);
  }
}

// An empty name matches only an entry whose short name is empty, and an empty list misses every
// name; the miss text then shows '' as two quotes.
TEST_F(ProjectOperations, AnEmptyShortNameMissesWhenNoProjectHasOne) {
  script_list(R"([{"id": "0-1", "shortName": "PROJ"}])");
  auto id = run(resolve_project(*client_, ""));
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().to_string(), "project '' not found");
  // The later script is the one that answers the next list request.
  script_list("[]");
  auto none = run(find_project_by_short_name(*client_, "PROJ"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().to_string(), "project 'PROJ' not found");
}

// The list decoder tolerates nulls, missing and unknown fields and positional entries: a null
// description reads as empty, a missing archived as false, a null or absent leader as none, and
// the third entry is read by position as id, short name, name, description, archived. Of the
// leader only the listed fields are kept, so ringId is dropped and the missing id and email read
// as empty.
TEST_F(ProjectOperations, FetchProjectsReadsTheWholeListInOrder) {
  script_list(R"([
    {"id": "0-1", "shortName": "A", "name": "Alpha", "description": null, "archived": true,
     "leader": {"login": "ann", "fullName": "Ann", "ringId": "x"}, "extra": [1, {"a": 2}]},
    {"shortName": "B", "id": "0-2", "leader": null},
    ["0-3", "C", "Gamma", "third", false]
  ])");
  auto projects = run(fetch_projects(*client_));
  ASSERT_TRUE(projects) << projects.error().to_string();
  const std::vector<Project> expected = {
      {"0-1", "A", "Alpha", "", true, model::User{"", "ann", "Ann", "", false}},
      {"0-2", "B", "", "", false, std::nullopt},
      {"0-3", "C", "Gamma", "third", false, std::nullopt},
  };
  // The tracker's order is kept; nothing is sorted.
  EXPECT_EQ(*projects, expected);
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(LIST)});
}

// Each operation that starts from the list passes its failure on unchanged: an HTTP status with
// its body, one entry lacking a required field, or an object where a list belongs.
TEST_F(ProjectOperations, FailuresOfTheListPassThroughEveryLookup) {
  // Error texts carry the full URL the client asked, so the expectations are built from the
  // tracker's own address.
  const std::string url = tracker_.url(LIST);
  struct FailureCase {
    std::string_view body;
    std::uint16_t status;
    std::string error;
  };
  // Column 47 is the closing brace of the second entry, the one without shortName; a top-level
  // object fails at column 0.
  const FailureCase cases[] = {
      {R"({"error":"Forbidden"})", 403, "HTTP 403 from " + url + R"(: {"error":"Forbidden"})"},
      // One project that does not read fails the whole list.
      {R"([{"id": "0-1", "shortName": "A"}, {"id": "0-2"}])", 200,
       "decode response from " + url + ": missing field `shortName` at line 1 column 47"},
      {R"({"id": "0-1", "shortName": "A"})", 200,
       "decode response from " + url +
           ": invalid type: map, expected a sequence at line 1 column 0"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.error);
    // Scripted again on each pass so the failing answer covers all five calls.
    tracker_.script("GET", std::string(LIST), {reply(c.status, std::string(c.body))});
    auto list = run(fetch_projects(*client_));
    auto project = run(find_project_by_short_name(*client_, "A"));
    auto id = run(resolve_project(*client_, "A"));
    auto states = run(fetch_project_states(*client_, "A"));
    auto processors = run(fetch_vcs_processors(*client_, "A"));
    // The follow-up requests of the last two never go out.
    EXPECT_EQ(targets(), std::vector<std::string>(5, std::string(LIST)));
    ASSERT_FALSE(list);
    ASSERT_FALSE(project);
    ASSERT_FALSE(id);
    ASSERT_FALSE(states);
    ASSERT_FALSE(processors);
    EXPECT_EQ(list.error().to_string(), c.error);
    EXPECT_EQ(project.error().to_string(), c.error);
    EXPECT_EQ(id.error().to_string(), c.error);
    EXPECT_EQ(states.error().to_string(), c.error);
    EXPECT_EQ(processors.error().to_string(), c.error);
  }
}

// The follow-ups resolve case sensitively too: 'proj' misses 'PROJ', so each ends after its one
// list request with the plain miss text.
TEST_F(ProjectOperations, AMissingProjectEndsTheFollowUpsAfterOneRequest) {
  script_list(R"([{"id": "0-1", "shortName": "PROJ"}])");
  auto states = run(fetch_project_states(*client_, "proj"));
  auto processors = run(fetch_vcs_processors(*client_, "proj"));
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string(LIST), std::string(LIST)}));
  ASSERT_FALSE(states);
  ASSERT_FALSE(processors);
  EXPECT_EQ(states.error().to_string(), "project 'proj' not found");
  EXPECT_EQ(processors.error().to_string(), "project 'proj' not found");
}

// The id is percent-encoded as one path segment, space as %20 and slash as %2F, so it cannot split
// the path; the scripted list keeps its own answer while answer_always covers the two follow-up
// targets.
TEST_F(ProjectOperations, FollowUpsAskForTheEncodedProjectId) {
  script_list(R"([{"id": "a b/c", "shortName": "ODD"}])");
  tracker_.answer_always(reply(200, "[]"));
  (void)run(fetch_project_states(*client_, "ODD"));
  (void)run(fetch_vcs_processors(*client_, "ODD"));
  // Each follow-up resolves the name afresh, so the list is asked for before each of the two.
  EXPECT_EQ(targets(),
            (std::vector<std::string>{
                std::string(LIST),
                "/api/admin/projects/a%20b%2Fc/customFields?fields=field(name),"
                "bundle(values(name,description,isResolved))&$top=100&$skip=0",
                std::string(LIST),
                "/api/admin/projects/a%20b%2Fc?fields=plugins(vcsIntegrationSettings(processors("
                "$type,enabled,path,server(url))))",
            }));
}

// A custom-fields body and the state values it must yield.
struct StatesCase {
  std::string_view what;
  std::string_view custom_fields;
  std::vector<BundleValue> states;
};

// The State field is chosen by its exact name, so 'state' does not count. Entries of the wrong
// shape are passed over: non-objects, a field that is not an object, a name that is not a string,
// and values that are not a list. The first State field with a values list decides even when that
// list is empty, so a later State field is never read, and a missing or null bundle gives no
// states rather than an error. Values may be objects or positional arrays; unknown keys are
// ignored and missing parts read as empty or false.
TEST_F(ProjectOperations, StatesComeFromTheFirstWellFormedStateField) {
  const StatesCase cases[] = {
      {"no custom fields", "[]", {}},
      {"no State field",
       R"([{"field": {"name": "Priority"}, "bundle": {"values": [{"name": "High"}]}}])",
       {}},
      {"a field named in lower case",
       R"([{"field": {"name": "state"}, "bundle": {"values": [{"name": "Open"}]}}])",
       {}},
      {"a State field without values", R"([{"field": {"name": "State"}, "bundle": {}}])", {}},
      {"a State field with no bundle", R"([{"field": {"name": "State"}, "bundle": null}])", {}},
      {"a State field with an empty list",
       R"([{"field": {"name": "State"}, "bundle": {"values": []}},
           {"field": {"name": "State"}, "bundle": {"values": [{"name": "Later"}]}}])",
       {}},
      {"shapes that are passed over",
       R"([1, "State", null, [], {"field": "State"}, {"field": {"name": ["State"]}},
           {"field": {"name": "State"}, "bundle": {"values": {"name": "Open"}}},
           {"field": {"name": "State"}, "bundle": {"values": [{"name": "Open"}]}},
           {"field": {"name": "State"}, "bundle": {"values": [{"name": "Ignored"}]}}])",
       {{"Open", "", false}}},
      {"values as objects and arrays, in order",
       R"([{"bundle": {"values": [
             {"name": "Open", "description": "new", "isResolved": false, "color": {"id": "1"}},
             {"isResolved": true, "name": "Fixed", "description": null},
             ["Won't fix", null, true],
             []
           ]}, "field": {"name": "State", "id": "f"}}])",
       {{"Open", "new", false}, {"Fixed", "", true}, {"Won't fix", "", true}, {"", "", false}}},
  };
  // One list script resolves PROJ to 0-1 for every case.
  script_list(R"([{"id": "0-1", "shortName": "PROJ"}])");
  for (const StatesCase& c : cases) {
    SCOPED_TRACE(c.what);
    tracker_.script("GET", std::string(STATES_OF_0_1), {reply(200, std::string(c.custom_fields))});
    auto states = run(fetch_project_states(*client_, "PROJ"));
    EXPECT_EQ(targets(), (std::vector<std::string>{std::string(LIST), std::string(STATES_OF_0_1)}));
    ASSERT_TRUE(states) << states.error().to_string();
    EXPECT_EQ(*states, c.states);
  }
}

// A values list holding one value that does not decode, and the text that must result.
struct StateErrorCase {
  std::string_view values;
  std::string_view error;
};

// Once the State field is chosen, one value that fails to decode fails the whole call with a
// message error that has no URL, line or column, unlike a body that does not parse. A null
// isResolved fails though a null description reads as empty, and a positional array of four
// elements is too long.
TEST_F(ProjectOperations, AStateValueThatDoesNotReadFailsWithoutAPosition) {
  constexpr StateErrorCase CASES[] = {
      {R"([{"name": "Open"}, 5])",
       "decode state value: invalid type: integer `5`, expected struct BundleValue"},
      {R"([{"name": "Open", "isResolved": null}])",
       "decode state value: invalid type: null, expected a boolean"},
      {R"([{"name": 7}])", "decode state value: invalid type: integer `7`, expected a string"},
      {R"([["a", "b", false, 1]])",
       "decode state value: invalid length 4, expected fewer elements in array"},
  };
  script_list(R"([{"id": "0-1", "shortName": "PROJ"}])");
  for (const StateErrorCase& c : CASES) {
    SCOPED_TRACE(c.values);
    // Wraps the values in one well-formed State field, so only the value decoding is tested.
    const std::string body =
        R"([{"field": {"name": "State"}, "bundle": {"values": )" + std::string(c.values) + "}}]";
    tracker_.script("GET", std::string(STATES_OF_0_1), {reply(200, body)});
    auto states = run(fetch_project_states(*client_, "PROJ"));
    ASSERT_FALSE(states);
    EXPECT_EQ(states.error().to_string(), c.error);
    EXPECT_TRUE(std::holds_alternative<ClientError::Message>(states.error().kind()));
  }
}

// Failures of the second request pass on with that request's URL: a 404 keeps its body, and a
// cut-off body fails at column 12, which is the length of the body.
TEST_F(ProjectOperations, FailuresOfTheFollowUpRequestsPassThrough) {
  script_list(R"([{"id": "0-1", "shortName": "PROJ"}])");
  tracker_.script("GET", std::string(STATES_OF_0_1), {reply(404, "no such project")});
  tracker_.script("GET", std::string(PLUGINS_OF_0_1), {reply(200, R"({"plugins": )")});
  auto states = run(fetch_project_states(*client_, "PROJ"));
  auto processors = run(fetch_vcs_processors(*client_, "PROJ"));
  ASSERT_FALSE(states);
  ASSERT_FALSE(processors);
  EXPECT_EQ(states.error().to_string(),
            "HTTP 404 from " + tracker_.url(STATES_OF_0_1) + ": no such project");
  EXPECT_EQ(processors.error().to_string(), "decode response from " + tracker_.url(PLUGINS_OF_0_1) +
                                                ": EOF while parsing a value at line 1 column 12");

  // The custom fields must be a list, though its elements may be anything.
  tracker_.script("GET", std::string(STATES_OF_0_1), {reply(200, R"({"field": {}})")});
  auto not_a_list = run(fetch_project_states(*client_, "PROJ"));
  ASSERT_FALSE(not_a_list);
  EXPECT_EQ(not_a_list.error().to_string(),
            "decode response from " + tracker_.url(STATES_OF_0_1) +
                ": invalid type: map, expected a sequence at line 1 column 0");
}

// A plugin-settings body and the processors it must yield.
struct ProcessorsCase {
  std::string_view what;
  std::string_view settings;
  std::vector<VcsProcessor> processors;
};

// Processors are read leniently: an answer that is not an object, or that lacks plugins, settings
// or a processors list, yields none instead of an error. A member of the wrong type reads as its
// default, so only a string $type, a boolean enabled, a string path and a string server.url are
// kept. Even entries such as 42 and null become all-default processors, so the count of entries is
// kept.
TEST_F(ProjectOperations, ProcessorsAreTakenFromWhateverShapeArrives) {
  const ProcessorsCase cases[] = {
      {"no plugins", R"({"id": "0-1"})", {}},
      {"null plugins", R"({"plugins": null})", {}},
      {"no settings", R"({"plugins": {}})", {}},
      {"settings of another kind", R"({"plugins": {"vcsIntegrationSettings": [1]}})", {}},
      {"processors not a list",
       R"({"plugins": {"vcsIntegrationSettings": {"processors": {"enabled": true}}}})",
       {}},
      {"an answer that is not an object", "[1, 2]", {}},
      {"an empty list", R"({"plugins": {"vcsIntegrationSettings": {"processors": []}}})", {}},
      {"every member kind",
       R"({"plugins": {"vcsIntegrationSettings": {"processors": [
           {"$type": "GitHubProcessor", "enabled": true, "path": "org/repo",
            "server": {"url": "https://vcs.example.com", "id": "s"}, "id": "p"},
           {"$type": 7, "enabled": "true", "path": null, "server": "https://x"},
           {"enabled": 1, "server": {"url": 5}},
           {"enabled": false, "path": "only/path", "server": null},
           42,
           null
         ]}}})",
       {{"GitHubProcessor", true, "org/repo", "https://vcs.example.com"},
        {"", false, "", ""},
        {"", false, "", ""},
        {"", false, "only/path", ""},
        {"", false, "", ""},
        {"", false, "", ""}}},
  };
  // One list script resolves PROJ to 0-1 for every case.
  script_list(R"([{"id": "0-1", "shortName": "PROJ"}])");
  for (const ProcessorsCase& c : cases) {
    SCOPED_TRACE(c.what);
    tracker_.script("GET", std::string(PLUGINS_OF_0_1), {reply(200, std::string(c.settings))});
    auto processors = run(fetch_vcs_processors(*client_, "PROJ"));
    // Each case sends the list request and then exactly one plugins request.
    EXPECT_EQ(targets(),
              (std::vector<std::string>{std::string(LIST), std::string(PLUGINS_OF_0_1)}));
    ASSERT_TRUE(processors) << processors.error().to_string();
    EXPECT_EQ(*processors, c.processors);
  }
}

}  // namespace
}  // namespace tessaly::api
