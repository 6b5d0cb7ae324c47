#include "src/tools/comments/tools.h"
#include "tessaly/src/api/issue_detail.h"

namespace plovane::tools {

// Reuses the whole issue fetch (five GETs) and shows only its comments: a comments GET that
// failed leaves them empty, and its warning is not part of this tool's answer.
asio::awaitable<ToolText> run_list_comments(ListCommentsArgs args,
                                            const tessaly::client::TrackerClient& client) {
  auto detail = co_await tessaly::api::fetch_issue_detail(client, args.issue_id);
  if (!detail) co_return std::unexpected(tool_failure(detail.error()));
  co_return to_pretty_json(detail->comments);
}

}  // namespace plovane::tools
