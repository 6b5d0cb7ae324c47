/*
 * Lists an issue's custom fields. Only the custom_fields member of the reply is rendered, and a
 * failed fetch becomes the tool's failure.
 */
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_metadata.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_issue_custom_fields(
    IssueIdArgs args, const tessaly::client::TrackerClient& client) {
  auto fields = co_await tessaly::api::fetch_issue_custom_fields(client, args.issue_id);
  if (!fields) co_return std::unexpected(tool_failure(fields.error()));
  co_return to_pretty_json(fields->custom_fields);
}

}  // namespace plovane::tools
