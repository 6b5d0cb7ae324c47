#include "src/tools/comments/tools.h"
#include "tessaly/src/api/issue_detail.h"

namespace plovane::tools {

// Reads the comments alone, so that a failed read is the call's error rather than an empty list,
// and an unknown issue fails with the tracker's answer for its comments.
asio::awaitable<ToolText> run_list_comments(ListCommentsArgs args,
                                            const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_issue_comments(client, args.issue_id));
}

}  // namespace plovane::tools
