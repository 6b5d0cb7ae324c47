#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/article.h"

namespace tessaly::api {

// What a single article is asked with: everything the article writer shows.
inline constexpr std::string_view ARTICLE_FIELDS =
    "id,idReadable,summary,content,updated,created,hasChildren,"
    "parentArticle(id,idReadable,summary),project(id,shortName,name),tags(id,name),visibility,"
    "reporter(login,fullName)";
// What a list of articles is asked with: no content, tags or reporter, so that a long knowledge
// base stays a small answer.
inline constexpr std::string_view ARTICLE_LIST_FIELDS =
    "id,idReadable,summary,updated,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name)";

// Articles in one request, filtered by project ("project: {NAME}" ahead of the query) and by a
// search query; `$top` only when `top` is given, never `$skip`. An answer with more articles
// than `top` fails.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Article>, client::ClientError>>
fetch_articles(const client::TrackerClient& client,
               std::optional<std::string_view> project_short_name,
               std::optional<std::string_view> query, std::optional<std::uint32_t> top);

// One article by readable or database id, percent-encoded; an empty id fails before any
// request with ARTICLE_ID_REQUIRED.
[[nodiscard]] asio::awaitable<std::expected<model::Article, client::ClientError>> fetch_article(
    const client::TrackerClient& client, std::string_view article_id);

// Creates an article in the project of that short name (looked up first) and gives it back as
// the tracker stored it. The content is always sent, also when empty; the parent only when it
// is given and not empty. A blank short name or summary fails before any request.
[[nodiscard]] asio::awaitable<std::expected<model::Article, client::ClientError>>
create_article_record(const client::TrackerClient& client, std::string_view project_short_name,
                      std::string_view summary, std::string_view content,
                      std::optional<std::string_view> parent_article_id);

// Changes the summary and/or content (an empty text counts as given and is sent as "");
// an empty id, then neither given, fails before any request.
[[nodiscard]] asio::awaitable<std::expected<model::Article, client::ClientError>>
update_article_record(const client::TrackerClient& client, std::string_view article_id,
                      std::optional<std::string_view> summary,
                      std::optional<std::string_view> content);

// Deletes one article; the id is percent-encoded, and refused before any request when empty.
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> delete_article_record(
    const client::TrackerClient& client, std::string_view article_id);

}  // namespace tessaly::api
