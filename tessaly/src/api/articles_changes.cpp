/*
 * Creates, updates and deletes articles. Creation checks the short name and the summary, resolves
 * the project to its id with resolve_project, and posts a body that refers to the project, and to
 * any parent, by id. Updates post only the texts given to the article's own path. Both go through
 * post_article and get the article back with ARTICLE_FIELDS. Deletion sends one DELETE to the path
 * of the encoded id.
 */
#include <string>
#include <utility>

#include "platform/json/value.h"
#include "platform/text/white_space.h"
#include "tessaly/src/api/articles.h"
#include "tessaly/src/api/path_ids.h"
#include "tessaly/src/api/projects.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

const std::string FIELDS_QUERY = "?fields=" + std::string(ARTICLE_FIELDS);
const std::string CREATE_PATH = "/api/articles" + FIELDS_QUERY;

// Wraps an id as {"id": id}, the form used here to refer to the project and the parent article.
plv::json::Value id_reference(std::string_view id) {
  plv::json::Object reference;
  reference.append("id", id);
  return reference;
}

// The content goes in also when empty, so the article holds exactly the text given; the parent
// only when there is one.
plv::json::Value creation_body(std::string_view project_id, std::string_view summary,
                               std::string_view content,
                               std::optional<std::string_view> parent_article_id) {
  plv::json::Object body;
  body.append("project", id_reference(project_id));
  body.append("summary", summary);
  body.append("content", content);
  // An empty parent id is treated like no parent: it is left out rather than sent as an empty
  // reference.
  if (parent_article_id && !parent_article_id->empty()) {
    body.append("parentArticle", id_reference(*parent_article_id));
  }
  return body;
}

plv::json::Value update_body(std::optional<std::string_view> summary,
                             std::optional<std::string_view> content) {
  plv::json::Object body;
  // A text that is given but empty is still written, as ""; a text that is absent is left out of
  // the body.
  if (summary) body.append("summary", *summary);
  if (content) body.append("content", *content);
  return body;
}

// A POST answered with the article as the tracker now holds it.
asio::awaitable<std::expected<model::Article, client::ClientError>> post_article(
    const client::TrackerClient& client, std::string path, plv::json::Value body) {
  auto article = co_await client::post_json_as<model::Article>(client, path, body);
  if (!article) co_return std::unexpected(client::ClientError(std::move(article).error()));
  co_return std::move(*article);
}

}  // namespace

asio::awaitable<std::expected<model::Article, client::ClientError>> create_article_record(
    const client::TrackerClient& client, std::string_view project_short_name,
    std::string_view summary, std::string_view content,
    std::optional<std::string_view> parent_article_id) {
  // Both checks come before resolve_project, so a blank short name or summary costs no request.
  // The short name is passed to the lookup untrimmed.
  if (plv::text::is_blank(project_short_name)) {
    co_return std::unexpected(client::ClientError::message("project short name is required"));
  }
  if (plv::text::is_blank(summary)) {
    co_return std::unexpected(client::ClientError::message("article summary is required"));
  }
  auto project_id = co_await resolve_project(client, project_short_name);
  if (!project_id) co_return std::unexpected(std::move(project_id).error());
  co_return co_await post_article(client, CREATE_PATH,
                                  creation_body(*project_id, summary, content, parent_article_id));
}

asio::awaitable<std::expected<model::Article, client::ClientError>> update_article_record(
    const client::TrackerClient& client, std::string_view article_id,
    std::optional<std::string_view> summary, std::optional<std::string_view> content) {
  // The id check comes first, so an empty id with neither text given reports the id error, not the
  // nothing-to-update one.
  const auto id = detail::id_segment(article_id, ARTICLE_ID_REQUIRED);
  if (!id) co_return std::unexpected(id.error());
  if (!summary && !content) {
    co_return std::unexpected(
        client::ClientError::message("nothing to update: pass at least one of summary, content"));
  }
  // An update is also a POST, here to the article's own path, with the same fields query as
  // creation, so the answer has the same shape.
  co_return co_await post_article(client, "/api/articles/" + *id + FIELDS_QUERY,
                                  update_body(summary, content));
}

asio::awaitable<std::expected<void, client::ClientError>> delete_article_record(
    const client::TrackerClient& client, std::string_view article_id) {
  const auto id = detail::id_segment(article_id, ARTICLE_ID_REQUIRED);
  if (!id) co_return std::unexpected(id.error());
  // The delete path carries no fields query, and the answer is only checked for failure.
  auto deleted = co_await client::delete_(client, "/api/articles/" + *id);
  if (!deleted) co_return std::unexpected(client::ClientError(std::move(deleted).error()));
  co_return std::expected<void, client::ClientError>{};
}

}  // namespace tessaly::api
