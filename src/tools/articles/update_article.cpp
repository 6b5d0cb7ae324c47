/*
 * Runs the article update tool by handing the id and the optional new summary and content to the
 * tracker's update, then rendering its result as change text.
 */
#include "src/toolkit/optional_view.h"
#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_update_article(UpdateArticleArgs args,
                                             const tessaly::client::TrackerClient& client) {
  co_return to_change_text(co_await tessaly::api::update_article_record(
      client, args.id, optional_view(args.summary), optional_view(args.content)));
}

}  // namespace plovane::tools
