#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_changes.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_delete_issue(DeleteIssueArgs args,
                                           const tessaly::client::TrackerClient& client) {
  auto deleted = co_await tessaly::api::delete_issue_record(client, args.issue_id);
  if (!deleted) co_return std::unexpected(tool_failure(deleted.error()));
  // Echoes the id as the caller gave it, not as it was encoded in the request.
  plv::json::Object confirmation;
  confirmation.append("ok", true);
  confirmation.append("deleted_issue_id", std::move(args.issue_id));
  co_return change_made_text(to_pretty_json(plv::json::Value(std::move(confirmation))));
}

}  // namespace plovane::tools
