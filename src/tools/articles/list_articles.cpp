#include "src/toolkit/optional_view.h"
#include "src/tools/articles/tools.h"
#include "tessaly/src/api/articles.h"

namespace plovane::tools {

// Everything goes to the operation as given: no default for `top`, and the project filter is
// combined with the query there.
asio::awaitable<ToolText> run_list_articles(ListArticlesArgs args,
                                            const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_articles(
      client, optional_view(args.project_short_name), optional_view(args.query), args.top));
}

}  // namespace plovane::tools
