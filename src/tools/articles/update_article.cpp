#include "src/toolkit/optional_view.h"
#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_update_article(UpdateArticleArgs args,
                                             const tessaly::client::TrackerClient& client) {
  auto article = co_await tessaly::api::update_article_record(
      client, args.id, optional_view(args.summary), optional_view(args.content));
  if (!article) co_return std::unexpected(tool_failure(article.error()));
  co_return to_pretty_json(*article);
}

}  // namespace plovane::tools
