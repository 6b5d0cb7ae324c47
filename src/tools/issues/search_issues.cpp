/*
 * Searches issues with the optional query, top and skip, passing top and skip on without defaults
 * and rendering the tracker's result.
 */
#include "src/toolkit/optional_view.h"
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_search.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_search_issues(SearchIssuesArgs args,
                                            const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(
      co_await tessaly::api::query_issues(client, optional_view(args.query), args.top, args.skip));
}

}  // namespace plovane::tools
