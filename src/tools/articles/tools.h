#pragma once

#include <asio/awaitable.hpp>

#include "src/toolkit/render.h"
#include "src/tools/articles/arguments.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane::tools {

// The bodies of the article tools: each makes its tracker requests one after another and yields
// the result text, or -32603 with the error's text.
[[nodiscard]] asio::awaitable<ToolText> run_list_articles(
    ListArticlesArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_get_article(
    ArticleIdArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_create_article(
    CreateArticleArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_update_article(
    UpdateArticleArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_delete_article(
    ArticleIdArgs args, const tessaly::client::TrackerClient& client);

}  // namespace plovane::tools
