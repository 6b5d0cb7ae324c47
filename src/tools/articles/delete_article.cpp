#include "platform/json/value.h"
#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"

namespace plovane::tools {

// The confirmation echoes the id as the caller gave it, and only once the tracker agreed.
asio::awaitable<ToolText> run_delete_article(ArticleIdArgs args,
                                             const tessaly::client::TrackerClient& client) {
  auto deleted = co_await tessaly::api::delete_article_record(client, args.id);
  if (!deleted) co_return std::unexpected(tool_failure(deleted.error()));
  plv::json::Object confirmation;
  confirmation.append("ok", true);
  confirmation.append("deleted_article_id", args.id);
  co_return change_made_text(to_pretty_json(plv::json::Value(std::move(confirmation))));
}

}  // namespace plovane::tools
