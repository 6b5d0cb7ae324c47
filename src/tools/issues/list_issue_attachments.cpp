#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_metadata.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_issue_attachments(IssueIdArgs args,
                                                     const tessaly::client::TrackerClient& client) {
  auto attachments = co_await tessaly::api::fetch_issue_attachments(client, args.issue_id);
  if (!attachments) co_return std::unexpected(tool_failure(attachments.error()));
  co_return to_pretty_json(*attachments);
}

}  // namespace plovane::tools
