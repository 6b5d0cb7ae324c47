#include "src/toolkit/optional_view.h"
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_changes.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_update_issue(UpdateIssueArgs args,
                                           const tessaly::client::TrackerClient& client) {
  auto issue = co_await tessaly::api::update_issue_record(
      client, args.issue_id, optional_view(args.summary), optional_view(args.description));
  if (!issue) co_return std::unexpected(tool_failure(issue.error()));
  co_return to_pretty_json(*issue);
}

}  // namespace plovane::tools
