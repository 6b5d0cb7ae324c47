/*
 * Tests for the article tools and for the catalogue that routes calls to them. Each test scripts a
 * fake tracker to answer an exact method and target, runs a tool coroutine against the shared
 * client, and then compares two things: the rendered text against pretty-printed JSON, and the
 * requests the tool sent. The paired JSON and text constants show the writer's rules. Every
 * article is written with the same keys in a fixed order, and keys absent from the answer are
 * filled with defaults. Each loop iteration expects only its own requests, so reading them also
 * empties what was recorded.
 */
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/read_as.h"
#include "src/server/tracker_server.h"
#include "src/tools/articles/tools.h"
#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/run.h"
#include "tests/tools/tool_test.h"

namespace plovane::tools {
namespace {

using fixtures::reply;

// This is the whole target list_articles sends when given no arguments, and any arguments are
// appended after it. Its fields leave out content, created, hasChildren, tags, visibility and
// reporter, which is why a listed article shows those keys with default values.
const std::string LIST_TARGET =
    "/api/articles?fields=id,idReadable,summary,updated,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name)";
// This fields suffix serves get, create and update of one article. It asks for every key the
// writer puts out, so a full answer leaves no key at its default.
const std::string ONE_FIELDS =
    "?fields=id,idReadable,summary,content,updated,created,hasChildren,"
    "parentArticle(id,idReadable,summary),project(id,shortName,name),tags(id,name),visibility,"
    "reporter(login,fullName)";
// create_article reads this first page of up to 100 projects to turn the project short name into
// the project id it posts.
const std::string PROJECTS_TARGET =
    "/api/admin/projects?fields=id,shortName,name,description,archived,"
    "leader(id,login,fullName,email,banned)&$top=100&$skip=0";

// An article as a list answers it: only the list's fields.
constexpr std::string_view LISTED_JSON =
    R"({"id": "3-1", "idReadable": "DOCS-A-1", "summary": "Intro", "updated": 1700000000000,)"
    R"( "parentArticle": {"id": "3-0", "idReadable": "DOCS-A-0", "summary": "Root"},)"
    R"( "project": {"id": "0-2", "shortName": "DOCS", "name": "Docs"}, "$type": "Article"})";
// This is indented as an element of an array, so its keys sit at four spaces and its closing brace
// at two, and the test prepends "[\n  ". The keys missing from LISTED_JSON appear as "", 0, false,
// [] or null, and the "$type" key is not written at all.
constexpr std::string_view LISTED_TEXT =
    "{\n"
    "    \"id\": \"3-1\",\n"
    "    \"idReadable\": \"DOCS-A-1\",\n"
    "    \"summary\": \"Intro\",\n"
    "    \"content\": \"\",\n"
    "    \"updated\": 1700000000000,\n"
    "    \"created\": 0,\n"
    "    \"hasChildren\": false,\n"
    "    \"parentArticle\": {\n"
    "      \"id\": \"3-0\",\n"
    "      \"idReadable\": \"DOCS-A-0\",\n"
    "      \"summary\": \"Root\"\n"
    "    },\n"
    "    \"project\": {\n"
    "      \"id\": \"0-2\",\n"
    "      \"shortName\": \"DOCS\",\n"
    "      \"name\": \"Docs\"\n"
    "    },\n"
    "    \"tags\": [],\n"
    "    \"visibility\": null,\n"
    "    \"reporter\": null\n"
    "  }";

// A whole article, keys out of the writer's order, with a visibility the server keeps as sent.
constexpr std::string_view FULL_JSON =
    R"({"reporter": {"login": "ann", "fullName": "Ann \"A\""}, "id": "3-9", "idReadable": "DOCS-A-9",)"
    R"( "summary": "Caf\u00e9", "content": "line\n\ttab", "updated": 20, "created": -1,)"
    R"( "hasChildren": true, "parentArticle": null, "project": null,)"
    R"( "tags": [{"id": "t-1", "name": "draft"}],)"
    R"( "visibility": {"$type": "LimitedVisibility", "permittedUsers": [{"login": "bo"}]}})";
constexpr std::string_view FULL_TEXT =
    "{\n"
    "  \"id\": \"3-9\",\n"
    "  \"idReadable\": \"DOCS-A-9\",\n"
    "  \"summary\": \"Caf\xC3\xA9\",\n"
    "  \"content\": \"line\\n\\ttab\",\n"
    "  \"updated\": 20,\n"
    "  \"created\": -1,\n"
    "  \"hasChildren\": true,\n"
    "  \"parentArticle\": null,\n"
    "  \"project\": null,\n"
    "  \"tags\": [\n"
    "    {\n"
    "      \"id\": \"t-1\",\n"
    "      \"name\": \"draft\"\n"
    "    }\n"
    "  ],\n"
    "  \"visibility\": {\n"
    "    \"$type\": \"LimitedVisibility\",\n"
    "    \"permittedUsers\": [\n"
    "      {\n"
    "        \"login\": \"bo\"\n"
    "      }\n"
    "    ]\n"
    "  },\n"
    "  \"reporter\": {\n"
    "    \"login\": \"ann\",\n"
    "    \"fullName\": \"Ann \\\"A\\\"\"\n"
    "  }\n"
    "}";

// ToolTest supplies the tracker_, client_, run and requests helpers used below.
class ArticleTools : public ToolTest {};

// target_tail is appended to LIST_TARGET, and an empty tail means no parameter beyond the fields.
struct ListCase {
  std::string_view what;
  ListArticlesArgs args;
  std::string_view target_tail;
};

TEST_F(ArticleTools, ListArticlesPassesItsArgumentsOnWithoutDefaults) {
  // Nothing is sent that was not given, so there is no default top. Project DOCS with query "tag:
  // draft" becomes "project: {DOCS} tag: draft", percent-encoded with : as %3A, space as %20 and
  // the braces as %7B and %7D. A blank query is dropped when a project is given, but sent as %20
  // when it stands alone.
  const ListCase cases[] = {
      {"no arguments", {}, ""},
      {"top 10", {.top = 10}, "&$top=10"},
      {"project, query and top",
       {.project_short_name = "DOCS", .query = "tag: draft", .top = 3},
       "&query=project%3A%20%7BDOCS%7D%20tag%3A%20draft&$top=3"},
      {"project and blank query",
       {.project_short_name = "DOCS", .query = " "},
       "&query=project%3A%20%7BDOCS%7D"},
      {"blank query alone", {.query = " "}, "&query=%20"},
  };
  // A single standing reply serves every case, so the loop does no per-case scripting.
  tracker_.answer_always(reply(200, "[]"));
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolText text = run(run_list_articles(c.args, *client_));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, "[]");
    EXPECT_EQ(requests(),
              std::vector<std::string>{"GET " + LIST_TARGET + std::string(c.target_tail)});
  }
}

TEST_F(ArticleTools, ListArticlesWritesEveryKeyOfEachArticle) {
  // The second article carries only an id, so every other key of it must come out as a default.
  tracker_.answer_always(reply(200, "[" + std::string(LISTED_JSON) + R"(, {"id": "3-2"}])"));
  const ToolText text = run(run_list_articles({}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, "[\n  " + std::string(LISTED_TEXT) +
                       ",\n"
                       "  {\n"
                       "    \"id\": \"3-2\",\n"
                       "    \"idReadable\": \"\",\n"
                       "    \"summary\": \"\",\n"
                       "    \"content\": \"\",\n"
                       "    \"updated\": 0,\n"
                       "    \"created\": 0,\n"
                       "    \"hasChildren\": false,\n"
                       "    \"parentArticle\": null,\n"
                       "    \"project\": null,\n"
                       "    \"tags\": [],\n"
                       "    \"visibility\": null,\n"
                       "    \"reporter\": null\n"
                       "  }\n"
                       "]");
}

TEST_F(ArticleTools, GetArticleRendersTheWholeArticle) {
  const std::string target = "/api/articles/DOCS-A-9" + ONE_FIELDS;
  // The reply is bound to this exact method and target, so a tool that sent any other target would
  // not receive it.
  tracker_.script("GET", target, {reply(200, std::string(FULL_JSON))});
  const ToolText text = run(run_get_article({.id = "DOCS-A-9"}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, FULL_TEXT);
  EXPECT_EQ(requests(), std::vector<std::string>{"GET " + target});
}

TEST_F(ArticleTools, GetArticleEncodesTheIdAndReportsTheTrackersRefusal) {
  // The slash in the id "a/b" is encoded as %2F, so it stays inside one path segment.
  const std::string target = "/api/articles/a%2Fb" + ONE_FIELDS;
  tracker_.script("GET", target, {reply(404, R"({"error":"Not Found"})")});
  const ToolText text = run(run_get_article({.id = "a/b"}, *client_));
  ASSERT_FALSE(text);
  // A refusal becomes error -32603, with "HTTP <status> from <full url>: " followed by the
  // tracker's body as received.
  EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, "HTTP 404 from " + tracker_.url(target) +
                                                               R"(: {"error":"Not Found"})"}));
  EXPECT_EQ(requests(), std::vector<std::string>{"GET " + target});
}

// body is the exact compact JSON expected in the POST, with its keys in this order.
struct CreateCase {
  std::string_view what;
  CreateArticleArgs args;
  std::string_view body;
};

TEST_F(ArticleTools, CreateArticleSendsAnEmptyContentWhenNoneIsGiven) {
  // content is sent as "" when absent. An empty parent_id counts as no parent, so parentArticle is
  // left out. DOCS resolves to the project id 0-2 taken from the scripted list.
  const CreateCase cases[] = {
      {"no content, no parent",
       {.project_short_name = "DOCS", .summary = "New"},
       R"({"project":{"id":"0-2"},"summary":"New","content":""})"},
      {"empty parent",
       {.project_short_name = "DOCS", .summary = "New", .parent_id = ""},
       R"({"project":{"id":"0-2"},"summary":"New","content":""})"},
      {"content and parent",
       {.project_short_name = "DOCS", .summary = "New", .content = "# T", .parent_id = "DOCS-A-1"},
       R"({"project":{"id":"0-2"},"summary":"New","content":"# T","parentArticle":{"id":"DOCS-A-1"}})"},
  };
  // The project list is scripted once, yet every case reads it again before its POST, as the two
  // requests per case show.
  tracker_.script(
      "GET", PROJECTS_TARGET,
      {reply(200, R"([{"id": "0-1", "shortName": "OPS"}, {"id": "0-2", "shortName": "DOCS"}])")});
  const std::string create_target = "/api/articles" + ONE_FIELDS;
  tracker_.script("POST", create_target, {reply(200, std::string(FULL_JSON))});
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolText text = run(run_create_article(c.args, *client_));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, FULL_TEXT);
    // take_requests yields whole requests with their bodies, where requests() yields only "METHOD
    // target" strings.
    const auto sent = tracker_.take_requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "GET " + PROJECTS_TARGET);
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "POST " + create_target);
    EXPECT_EQ(sent[1].body, c.body);
  }
}

// requests is the count sent before the failure: 0 when an argument check fails, 1 when the
// project lookup fails.
struct FailureCase {
  std::string_view what;
  CreateArticleArgs args;
  std::string_view message;
  std::size_t requests;
};

TEST_F(ArticleTools, CreateArticleFailsBeforeCreatingAnything) {
  // The project is checked before the summary, so "both empty" reports the project. A summary of
  // spaces counts as missing. The lookup matches the short name exactly, so "docs" misses "DOCS"
  // after one GET and before any POST.
  const FailureCase cases[] = {
      {"both empty",
       {.project_short_name = "", .summary = ""},
       "project short name is required",
       0},
      {"blank summary",
       {.project_short_name = "DOCS", .summary = "  "},
       "article summary is required",
       0},
      {"unknown project",
       {.project_short_name = "docs", .summary = "S"},
       "project 'docs' not found",
       1},
  };
  tracker_.script("GET", PROJECTS_TARGET, {reply(200, R"([{"id": "0-2", "shortName": "DOCS"}])")});
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolText text = run(run_create_article(c.args, *client_));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), (plv::mcp::ProtocolError{-32603, std::string(c.message)}));
    EXPECT_EQ(requests().size(), c.requests);
  }
}

TEST_F(ArticleTools, UpdateArticleSendsOnlyWhatIsGiven) {
  const std::string target = "/api/articles/DOCS-A-9" + ONE_FIELDS;
  tracker_.script("POST", target, {reply(200, std::string(FULL_JSON))});
  // An empty summary still counts as given and is sent as "", while content, being absent, is left
  // out of the body.
  const ToolText text = run(run_update_article({.id = "DOCS-A-9", .summary = ""}, *client_));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, FULL_TEXT);
  const auto sent = tracker_.take_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method + " " + sent[0].target, "POST " + target);
  EXPECT_EQ(sent[0].body, R"({"summary":""})");

  // With neither field given the call fails before sending anything.
  const ToolText nothing = run(run_update_article({.id = "DOCS-A-9"}, *client_));
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(),
            (plv::mcp::ProtocolError{-32603,
                                     "nothing to update: pass at least one of summary, content"}));
  EXPECT_TRUE(requests().empty());
}

TEST_F(ArticleTools, DeleteArticleConfirmsOnlyAfterTheTrackerAgreed) {
  // The two replies are used in order: the first call gets 200 and the second gets 404.
  tracker_.script("DELETE", "/api/articles/PROJ-A-1", {reply(200), reply(404, "gone")});
  const ToolText deleted = run(run_delete_article({.id = "PROJ-A-1"}, *client_));
  ASSERT_TRUE(deleted) << deleted.error().message;
  EXPECT_EQ(*deleted,
            "{\n"
            "  \"ok\": true,\n"
            "  \"deleted_article_id\": \"PROJ-A-1\"\n"
            "}");

  const ToolText again = run(run_delete_article({.id = "PROJ-A-1"}, *client_));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(),
            (plv::mcp::ProtocolError{
                -32603, "HTTP 404 from " + tracker_.url("/api/articles/PROJ-A-1") + ": gone"}));
  EXPECT_EQ(requests(), (std::vector<std::string>{"DELETE /api/articles/PROJ-A-1",
                                                  "DELETE /api/articles/PROJ-A-1"}));

  // The id is echoed as given, not as sent.
  tracker_.script("DELETE", "/api/articles/a%20b", {reply(204)});
  const ToolText spaced = run(run_delete_article({.id = "a b"}, *client_));
  ASSERT_TRUE(spaced) << spaced.error().message;
  EXPECT_EQ(*spaced,
            "{\n"
            "  \"ok\": true,\n"
            "  \"deleted_article_id\": \"a b\"\n"
            "}");
}

TEST_F(ArticleTools, TheCatalogueRoutesEachToolToItsBody) {
  // The server pairs the test's client with the full catalogue, and only the catalogue is used
  // below.
  auto server = std::make_shared<const TrackerServer>(
      TrackerServer{.client = client_, .catalogue = build_tool_catalogue()});
  tracker_.script("DELETE", "/api/articles/A-1", {reply(200)});
  tracker_.script("GET", LIST_TARGET, {reply(200, "[]")});
  tracker_.script("GET", "/api/articles/A-1" + ONE_FIELDS, {reply(200, "{}")});
  struct RouteCase {
    std::string_view tool;
    std::string_view arguments;  // compact JSON
    std::string_view request;    // the start of the one request; empty when none is due
    std::string_view failure;    // the operation's own check, when no request is due
  };
  // update_article with only an id, and create_article with a short name of one space, fail their
  // own checks before any request. The other tools send exactly one request, matched by its start.
  const RouteCase cases[] = {
      {"list_articles", "{}", "GET /api/articles?fields=id,idReadable,summary,updated,", ""},
      {"get_article", R"({"id":"A-1"})", "GET /api/articles/A-1?fields=", ""},
      {"update_article", R"({"id":"A-1"})", "",
       "nothing to update: pass at least one of summary, content"},
      {"create_article", R"({"project_short_name":" ","summary":"S"})", "",
       "project short name is required"},
      {"delete_article", R"({"id":"A-1"})", "DELETE /api/articles/A-1", ""},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.tool);
    const CatalogueEntry* entry = server->catalogue.lookup_tool(c.tool);
    ASSERT_NE(entry, nullptr);
    // The compact JSON is parsed, and its object is moved into the handler's call.
    auto arguments = plv::json::read_text<plv::json::Value>(c.arguments);
    ASSERT_TRUE(arguments);
    std::optional<CallOutcome> outcome =
        fixtures::run(io_, entry->handler({.tool_name = std::string(c.tool),
                                           .arguments = std::move(arguments->as_object()),
                                           .client = client_}));
    ASSERT_TRUE(outcome);
    const std::vector<std::string> sent = requests();
    if (c.request.empty()) {
      ASSERT_FALSE(*outcome);
      EXPECT_EQ(outcome->error(), (plv::mcp::ProtocolError{-32603, std::string(c.failure)}));
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_TRUE(*outcome) << outcome->error().message;
      ASSERT_EQ(sent.size(), 1u);
      // A prefix is enough here because the full list and get targets are checked in the tests
      // above.
      EXPECT_TRUE(sent[0].starts_with(c.request)) << sent[0];
    }
  }
}

}  // namespace
}  // namespace plovane::tools
