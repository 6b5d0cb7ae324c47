#include "tessaly/src/api/articles.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/fixtures/fake_tracker.h"
#include "tests/fixtures/recorded_requests.h"
#include "tests/fixtures/run.h"

namespace tessaly::api {
namespace {

using client::ClientError;
using client::TrackerClient;
using fixtures::reply;

using ArticleResult = std::expected<model::Article, ClientError>;
using ArticleListResult = std::expected<std::vector<model::Article>, ClientError>;
using NothingResult = std::expected<void, ClientError>;

const std::string LIST_TARGET =
    "/api/articles?fields=id,idReadable,summary,updated,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name)";
const std::string ONE_FIELDS =
    "?fields=id,idReadable,summary,content,updated,created,hasChildren,"
    "parentArticle(id,idReadable,summary),project(id,shortName,name),tags(id,name),visibility,"
    "reporter(login,fullName)";
const std::string PROJECTS_TARGET =
    "/api/admin/projects?fields=id,shortName,name,description,archived,"
    "leader(id,login,fullName,email,banned)&$top=100&$skip=0";
// The clause a POST's error gains when the tracker had answered it with 200.
const std::string ACCEPTED_200 =
    "; the tracker answered 200, so the change was probably made: check before repeating it";
const std::string PROJECTS_BODY =
    R"([{"id": "0-1", "shortName": "OPS"}, {"id": "0-2", "shortName": "DOCS"},)"
    R"( {"id": "0-3", "shortName": "DOCS"}])";
constexpr std::string_view STORED_ARTICLE =
    R"({"id": "3-9", "idReadable": "DOCS-A-9", "summary": "S", "content": "", "updated": 5})";

class ArticleOperations : public testing::Test {
 protected:
  fixtures::FakeTracker tracker_;
  std::shared_ptr<const TrackerClient> client_ = TrackerClient::create(tracker_.base_url(), "t");
  asio::io_context io_;

  template <class T>
  T run(asio::awaitable<T> operation) {
    std::optional<T> out = fixtures::run(io_, std::move(operation));
    if (!out) {
      ADD_FAILURE() << "the operation never completed";
      return std::unexpected(ClientError::message("never completed"));
    }
    return std::move(*out);
  }

  // The one request an operation made.
  fixtures::RecordedRequest only_request() { return fixtures::only_request(tracker_); }
};

struct ListCase {
  std::string_view what;
  std::optional<std::string_view> project;
  std::optional<std::string_view> query;
  std::optional<std::uint32_t> top;
  std::string_view target_tail;
};

constexpr ListCase LIST_CASES[] = {
    {"nothing given", std::nullopt, std::nullopt, std::nullopt, ""},
    {"project and query", "DOCS", "tag: draft", std::nullopt,
     "&query=project%3A%20%7BDOCS%7D%20tag%3A%20draft"},
    {"project and blank query", "DOCS", "   ", std::nullopt, "&query=project%3A%20%7BDOCS%7D"},
    {"project and a query of a no-break space", "DOCS", "\xC2\xA0", std::nullopt,
     "&query=project%3A%20%7BDOCS%7D"},
    {"project and empty query", "DOCS", "", std::nullopt, "&query=project%3A%20%7BDOCS%7D"},
    {"project alone", "DOCS", std::nullopt, std::nullopt, "&query=project%3A%20%7BDOCS%7D"},
    {"empty project alone", "", std::nullopt, std::nullopt, "&query=project%3A%20%7B%7D"},
    {"project and query kept untrimmed", " DOCS", " a ", std::nullopt,
     "&query=project%3A%20%7B%20DOCS%7D%20%20a%20"},
    {"blank query alone", std::nullopt, "   ", std::nullopt, "&query=%20%20%20"},
    {"empty query alone", std::nullopt, "", std::nullopt, ""},
    {"query and top", std::nullopt, "a&b", 5, "&query=a%26b&$top=5"},
    {"top 0", std::nullopt, std::nullopt, 0, "&$top=0"},
    {"top at its largest", "DOCS", std::nullopt, 4294967295u,
     "&query=project%3A%20%7BDOCS%7D&$top=4294967295"},
};

TEST_F(ArticleOperations, FetchArticlesBuildsItsQuery) {
  tracker_.answer_always(reply(200, "[]"));
  for (const ListCase& c : LIST_CASES) {
    SCOPED_TRACE(c.what);
    const ArticleListResult articles = run(fetch_articles(*client_, c.project, c.query, c.top));
    ASSERT_TRUE(articles) << articles.error().to_string();
    EXPECT_TRUE(articles->empty());
    const fixtures::RecordedRequest request = only_request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, LIST_TARGET + std::string(c.target_tail));
  }
}

TEST_F(ArticleOperations, FetchArticlesReadsTheListWithItsDefaults) {
  tracker_.answer_always(reply(
      200, R"([{"id": "3-1", "idReadable": "DOCS-A-1", "summary": "One", "updated": 17,)"
           R"( "parentArticle": null, "project": {"id": "0-2", "shortName": "DOCS", "name": "D"}},)"
           R"( {"idReadable": "DOCS-A-2", "parentArticle": {"idReadable": "DOCS-A-1"}}])"));
  const ArticleListResult articles = run(fetch_articles(*client_, "DOCS", std::nullopt, 2));
  ASSERT_TRUE(articles) << articles.error().to_string();
  ASSERT_EQ(articles->size(), 2u);
  EXPECT_EQ((*articles)[0],
            (model::Article{.id = "3-1",
                            .id_readable = "DOCS-A-1",
                            .summary = "One",
                            .updated = 17,
                            .project = model::ArticleProjectRef{"0-2", "DOCS", "D"}}));
  EXPECT_EQ((*articles)[1],
            (model::Article{.id_readable = "DOCS-A-2",
                            .parent_article = model::ArticleRef{"", "DOCS-A-1", ""}}));
}

TEST_F(ArticleOperations, SingleArticleRequestsEncodeTheIdOnly) {
  struct IdCase {
    std::string_view id;
    std::string_view segment;
  };
  constexpr IdCase cases[] = {{"PROJ-A-1", "PROJ-A-1"}, {"a/b", "a%2Fb"}, {" ", "%20"}};
  tracker_.answer_always(reply(200, std::string(STORED_ARTICLE)));
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string path = "/api/articles/" + std::string(c.segment);

    const ArticleResult fetched = run(fetch_article(*client_, c.id));
    ASSERT_TRUE(fetched) << fetched.error().to_string();
    fixtures::RecordedRequest request = only_request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, path + ONE_FIELDS);

    const ArticleResult updated = run(update_article_record(*client_, c.id, "S", std::nullopt));
    ASSERT_TRUE(updated) << updated.error().to_string();
    request = only_request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, path + ONE_FIELDS);

    const NothingResult deleted = run(delete_article_record(*client_, c.id));
    ASSERT_TRUE(deleted) << deleted.error().to_string();
    request = only_request();
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.target, path);
  }
}

TEST_F(ArticleOperations, FetchArticleReadsEveryField) {
  tracker_.answer_always(reply(
      200,
      R"({"id": "3-9", "idReadable": "DOCS-A-9", "summary": "S", "content": "# Hi",)"
      R"( "updated": 20, "created": 10, "hasChildren": true, "tags": [{"id": "t", "name": "n"}],)"
      R"( "visibility": {"$type": "LimitedVisibility", "x": [1]},)"
      R"( "reporter": {"login": "ann", "fullName": "Ann"}})"));
  const ArticleResult article = run(fetch_article(*client_, "DOCS-A-9"));
  ASSERT_TRUE(article) << article.error().to_string();
  EXPECT_EQ(article->content, "# Hi");
  EXPECT_EQ(article->created, 10);
  EXPECT_TRUE(article->has_children);
  EXPECT_EQ(article->tags, (std::vector<model::ArticleTag>{{"t", "n"}}));
  ASSERT_TRUE(article->visibility);
  EXPECT_EQ(plv::json::to_compact(*article->visibility),
            R"({"$type":"LimitedVisibility","x":[1]})");
  EXPECT_EQ(article->reporter, (model::Author{"ann", "Ann"}));
}

TEST_F(ArticleOperations, PassFailuresOnWithTheirText) {
  const std::string one = "/api/articles/a%2Fb";
  tracker_.answer_always(reply(404, R"({"error":"Not Found"})"));
  const ArticleResult missing = run(fetch_article(*client_, "a/b"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(),
            "HTTP 404 from " + tracker_.url(one + ONE_FIELDS) + R"(: {"error":"Not Found"})");
  (void)tracker_.take_requests();

  const NothingResult not_deleted = run(delete_article_record(*client_, "a/b"));
  ASSERT_FALSE(not_deleted);
  EXPECT_EQ(not_deleted.error().to_string(),
            "HTTP 404 from " + tracker_.url(one) + R"(: {"error":"Not Found"})");
  (void)only_request();

  tracker_.answer_always(reply(200, R"("DOCS-A-1")"));
  const ArticleResult not_an_article = run(update_article_record(*client_, "a/b", "S", ""));
  ASSERT_FALSE(not_an_article);
  EXPECT_EQ(not_an_article.error().to_string(),
            "decode response from " + tracker_.url(one + ONE_FIELDS) +
                ": invalid type: string \"DOCS-A-1\", expected struct Article at line 1 column 10" +
                ACCEPTED_200);
  (void)only_request();

  tracker_.answer_always(reply(200, R"([{"hasChildren": null}])"));
  const ArticleListResult bad_list = run(fetch_articles(*client_, std::nullopt, std::nullopt, 1));
  ASSERT_FALSE(bad_list);
  EXPECT_EQ(bad_list.error().to_string(),
            "decode response from " + tracker_.url(LIST_TARGET + "&$top=1") +
                ": invalid type: null, expected a boolean at line 1 column 21");
}

TEST_F(ArticleOperations, WritesAreSentOnce) {
  tracker_.answer_always(reply(503, "busy"));
  const ArticleResult updated = run(update_article_record(*client_, "A-1", std::nullopt, "c"));
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error().to_string(),
            "HTTP 503 from " + tracker_.url("/api/articles/A-1" + ONE_FIELDS) + ": busy");
  EXPECT_EQ(tracker_.take_requests().size(), 1u);

  const NothingResult deleted = run(delete_article_record(*client_, "A-1"));
  ASSERT_FALSE(deleted);
  EXPECT_EQ(tracker_.take_requests().size(), 1u);
}

struct UpdateCase {
  std::string_view what;
  std::optional<std::string_view> summary;
  std::optional<std::string_view> content;
  std::string_view body;
};

constexpr UpdateCase UPDATE_CASES[] = {
    {"empty summary only", "", std::nullopt, R"({"summary":""})"},
    {"content only", std::nullopt, " body ", R"({"content":" body "})"},
    {"both, summary first", "  S ", "", R"({"summary":"  S ","content":""})"},
};

TEST_F(ArticleOperations, UpdateSendsWhatIsGivenUnchanged) {
  tracker_.answer_always(reply(200, std::string(STORED_ARTICLE)));
  for (const UpdateCase& c : UPDATE_CASES) {
    SCOPED_TRACE(c.what);
    const ArticleResult updated =
        run(update_article_record(*client_, "DOCS-A-9", c.summary, c.content));
    ASSERT_TRUE(updated) << updated.error().to_string();
    EXPECT_EQ(updated->id_readable, "DOCS-A-9");
    EXPECT_EQ(only_request().body, c.body);
  }
}

TEST_F(ArticleOperations, UpdateWithNothingSendsNothing) {
  const ArticleResult updated =
      run(update_article_record(*client_, "A-1", std::nullopt, std::nullopt));
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error().to_string(),
            "nothing to update: pass at least one of summary, content");
  EXPECT_TRUE(tracker_.take_requests().empty());
}

struct CreateCheckCase {
  std::string_view what;
  std::string_view project;
  std::string_view summary;
  std::string_view message;
};

constexpr CreateCheckCase CREATE_CHECK_CASES[] = {
    {"both empty: the project is tested first", "", "", "project short name is required"},
    {"blank project", " \t\n", "S", "project short name is required"},
    {"project of an ideographic space", "\xE3\x80\x80", "S", "project short name is required"},
    {"blank summary", "DOCS", " \r\n", "article summary is required"},
    {"summary of a no-break space", "DOCS", "\xC2\xA0", "article summary is required"},
};

TEST_F(ArticleOperations, CreateChecksItsInputsBeforeAnyRequest) {
  for (const CreateCheckCase& c : CREATE_CHECK_CASES) {
    SCOPED_TRACE(c.what);
    const ArticleResult created =
        run(create_article_record(*client_, c.project, c.summary, "", "P"));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().to_string(), c.message);
    EXPECT_TRUE(tracker_.take_requests().empty());
  }
}

struct CreateCase {
  std::string_view what;
  std::string_view content;
  std::optional<std::string_view> parent;
  std::string_view body;
};

constexpr CreateCase CREATE_CASES[] = {
    {"no content, no parent", "", std::nullopt,
     R"({"project":{"id":"0-2"},"summary":" S ","content":""})"},
    {"empty parent is left out", "", "",
     R"({"project":{"id":"0-2"},"summary":" S ","content":""})"},
    {"content and parent", "text\n", "DOCS-A-1",
     R"({"project":{"id":"0-2"},"summary":" S ","content":"text\n","parentArticle":{"id":"DOCS-A-1"}})"},
    {"blank parent is sent", "", " ",
     R"({"project":{"id":"0-2"},"summary":" S ","content":"","parentArticle":{"id":" "}})"},
};

TEST_F(ArticleOperations, CreateLooksTheProjectUpThenPostsTheArticle) {
  tracker_.script("GET", PROJECTS_TARGET, {reply(200, PROJECTS_BODY)});
  const std::string create_target = "/api/articles" + ONE_FIELDS;
  tracker_.script("POST", create_target, {reply(200, std::string(STORED_ARTICLE))});
  for (const CreateCase& c : CREATE_CASES) {
    SCOPED_TRACE(c.what);
    const ArticleResult created =
        run(create_article_record(*client_, "DOCS", " S ", c.content, c.parent));
    ASSERT_TRUE(created) << created.error().to_string();
    EXPECT_EQ(created->id, "3-9");
    const auto requests = tracker_.take_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, PROJECTS_TARGET);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, create_target);
    EXPECT_EQ(requests[1].body, c.body);
  }
}

TEST_F(ArticleOperations, CreateStopsWhenTheProjectIsNotFound) {
  tracker_.script("GET", PROJECTS_TARGET, {reply(200, PROJECTS_BODY)});
  for (const std::string_view name : {" DOCS ", "docs", "DOCS\xC2\xA0"}) {
    SCOPED_TRACE(name);
    const ArticleResult created = run(create_article_record(*client_, name, "S", "", std::nullopt));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().to_string(), "project '" + std::string(name) + "' not found");
    EXPECT_EQ(only_request().target, PROJECTS_TARGET);
  }

  tracker_.script("GET", PROJECTS_TARGET, {reply(401, "no")});
  const ArticleResult refused = run(create_article_record(*client_, "DOCS", "S", "", std::nullopt));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "HTTP 401 from " + tracker_.url(PROJECTS_TARGET) + ": no");
  EXPECT_EQ(only_request().method, "GET");
}

TEST_F(ArticleOperations, CreateReportsAnAnswerThatIsNoArticle) {
  tracker_.script("GET", PROJECTS_TARGET, {reply(200, PROJECTS_BODY)});
  const std::string create_target = "/api/articles" + ONE_FIELDS;
  tracker_.script("POST", create_target, {reply(200, R"({"updated": "soon"})")});
  const ArticleResult created = run(create_article_record(*client_, "DOCS", "S", "", std::nullopt));
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().to_string(),
            "decode response from " + tracker_.url(create_target) +
                ": invalid type: string \"soon\", expected i64 at line 1 column 18" + ACCEPTED_200);
  EXPECT_EQ(tracker_.take_requests().size(), 2u);
}

}  // namespace
}  // namespace tessaly::api
