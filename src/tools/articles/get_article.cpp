/*
 * Body of the single-article tool: fetches the article by its id as given, yielding the record or
 * the fetch error as the tool text.
 */
#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_get_article(ArticleIdArgs args,
                                          const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_article(client, args.id));
}

}  // namespace plovane::tools
