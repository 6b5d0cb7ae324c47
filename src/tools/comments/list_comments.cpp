#include "src/tools/comments/tools.h"
#include "tessaly/src/api/issue_detail.h"

namespace plovane::tools {

// Reads the comments alone, so that a failed read is the call's error rather than an empty list,
// and an unknown issue fails with the tracker's answer for its comments.
asio::awaitable<ToolText> run_list_comments(ListCommentsArgs args,
                                            const tessaly::client::TrackerClient& client) {
  auto comments = co_await tessaly::api::fetch_issue_comments(client, args.issue_id);
  if (!comments) co_return std::unexpected(tool_failure(comments.error()));
  co_return to_pretty_json(*comments);
}

}  // namespace plovane::tools
