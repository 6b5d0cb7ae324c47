#include "tessaly/src/api/articles.h"

#include <string>
#include <utility>

#include "platform/text/white_space.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

const std::string LIST_PATH = "/api/articles?fields=" + std::string(ARTICLE_LIST_FIELDS);
const std::string FIELDS_QUERY = "?fields=" + std::string(ARTICLE_FIELDS);

// The project filter goes in front of the caller's query in the tracker's own query language;
// a blank query adds nothing to a project filter, but on its own it is sent as given.
std::string combined_query(std::optional<std::string_view> project_short_name,
                           std::optional<std::string_view> query) {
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

std::string article_path(std::string_view article_id) {
  return "/api/articles/" + client::encode_path_segment(article_id);
}

// A GET of one article or a list of them; every failure is the request's own, passed on.
template <class T>
asio::awaitable<std::expected<T, client::ClientError>> get_articles_as(
    const client::TrackerClient& client, std::string path) {
  auto record = co_await client::get_json<T>(client, path);
  if (!record) co_return std::unexpected(client::ClientError(std::move(record).error()));
  co_return std::move(*record);
}

}  // namespace

asio::awaitable<std::expected<std::vector<model::Article>, client::ClientError>> fetch_articles(
    const client::TrackerClient& client, std::optional<std::string_view> project_short_name,
    std::optional<std::string_view> query, std::optional<std::uint32_t> top) {
  std::string path = LIST_PATH;
  const std::string filter = combined_query(project_short_name, query);
  if (!filter.empty()) path += "&query=" + client::encode_path_segment(filter);
  if (top) path += "&$top=" + std::to_string(*top);
  return get_articles_as<std::vector<model::Article>>(client, std::move(path));
}

asio::awaitable<std::expected<model::Article, client::ClientError>> fetch_article(
    const client::TrackerClient& client, std::string_view article_id) {
  return get_articles_as<model::Article>(client, article_path(article_id) + FIELDS_QUERY);
}

}  // namespace tessaly::api
