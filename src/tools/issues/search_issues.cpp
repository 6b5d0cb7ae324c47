#include "src/toolkit/optional_view.h"
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_search.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_search_issues(SearchIssuesArgs args,
                                            const tessaly::client::TrackerClient& client) {
  auto found =
      co_await tessaly::api::query_issues(client, optional_view(args.query), args.top, args.skip);
  if (!found) co_return std::unexpected(tool_failure(found.error()));
  co_return to_pretty_json(*found);
}

}  // namespace plovane::tools
