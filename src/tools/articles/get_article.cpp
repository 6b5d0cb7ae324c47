#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_get_article(ArticleIdArgs args,
                                          const tessaly::client::TrackerClient& client) {
  auto article = co_await tessaly::api::fetch_article(client, args.id);
  if (!article) co_return std::unexpected(tool_failure(article.error()));
  co_return to_pretty_json(*article);
}

}  // namespace plovane::tools
