#include "src/toolkit/optional_view.h"
#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"

namespace plovane::tools {

// An absent content is created as an empty one; the checks of the short name and summary are
// the operation's.
asio::awaitable<ToolText> run_create_article(CreateArticleArgs args,
                                             const tessaly::client::TrackerClient& client) {
  const std::string_view content = args.content ? std::string_view(*args.content) : "";
  co_return to_change_text(co_await tessaly::api::create_article_record(
      client, args.project_short_name, args.summary, content, optional_view(args.parent_id)));
}

}  // namespace plovane::tools
