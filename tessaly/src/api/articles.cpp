/*
 * Reads the tracker's knowledge-base articles, either as a filtered list in one request or one at
 * a time by id. The list path is the fixed list path plus an encoded query and an optional $top.
 * The single read checks and encodes the id before building its path.
 */
#include "tessaly/src/api/articles.h"

#include <string>
#include <utility>

#include "platform/text/white_space.h"
#include "tessaly/src/api/path_ids.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

const std::string LIST_PATH = "/api/articles?fields=" + std::string(ARTICLE_LIST_FIELDS);
const std::string FIELDS_QUERY = "?fields=" + std::string(ARTICLE_FIELDS);

// One article's path, from its id already encoded.
std::string article_path(std::string_view encoded_id) {
  return "/api/articles/" + std::string(encoded_id) + FIELDS_QUERY;
}

// The project filter goes in front of the caller's query in the tracker's own query language;
// a blank query adds nothing to a project filter, but on its own it is sent as given.
std::string combined_query(std::optional<std::string_view> project_short_name,
                           std::optional<std::string_view> query) {
  // Examples: project "DOC" with query "tag: x" gives "project: {DOC} tag: x". Project "DOC" with
  // query "  " gives "project: {DOC}". No project and no query gives "", which adds no query
  // parameter at all.
  if (!project_short_name) return query ? std::string(*query) : std::string();
  std::string combined = "project: {";
  combined += *project_short_name;
  combined += '}';
  if (query && !plv::text::is_blank(*query)) {
    combined += ' ';
    combined += *query;
  }
  return combined;
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::Article>, client::ClientError>> fetch_articles(
    const client::TrackerClient& client, std::optional<std::string_view> project_short_name,
    std::optional<std::string_view> query, std::optional<std::uint32_t> top) {
  std::string path = LIST_PATH;
  const std::string filter = combined_query(project_short_name, query);
  if (!filter.empty()) path += "&query=" + client::encode_path_segment(filter);
  if (top) path += "&$top=" + std::to_string(*top);
  // With top, the count from asked_with_top goes to get_list, which fails an answer holding more
  // articles than asked. Without top, UNASKED is passed instead.
  const std::size_t asked = top ? client::asked_with_top(*top) : model::UNASKED;
  auto articles = co_await client::get_list<model::Article>(client, path, asked);
  if (!articles) co_return std::unexpected(client::ClientError(std::move(articles).error()));
  co_return std::move(*articles);
}

asio::awaitable<std::expected<model::Article, client::ClientError>> fetch_article(
    const client::TrackerClient& client, std::string_view article_id) {
  const auto id = detail::id_segment(article_id, ARTICLE_ID_REQUIRED);
  if (!id) co_return std::unexpected(id.error());
  // Errors from id_segment are returned as they are, while errors from get_json are wrapped in a
  // ClientError.
  auto article = co_await client::get_json<model::Article>(client, article_path(*id));
  if (!article) co_return std::unexpected(client::ClientError(std::move(article).error()));
  co_return std::move(*article);
}

}  // namespace tessaly::api
