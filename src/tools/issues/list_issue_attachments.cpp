/*
 * Lists an issue's attachments and hands the tracker's result, value or error, to to_tool_text for
 * rendering.
 */
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_metadata.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_issue_attachments(IssueIdArgs args,
                                                     const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_issue_attachments(client, args.issue_id));
}

}  // namespace plovane::tools
