/*
 * Deletes one work item of an issue and confirms with an object that names the deleted work item
 * id.
 */
#include "platform/json/value.h"
#include "src/tools/work_items/tools.h"
#include "tessaly/src/api/work_items.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_delete_work_item(DeleteWorkItemArgs args,
                                               const tessaly::client::TrackerClient& client) {
  auto deleted =
      co_await tessaly::api::delete_work_item_record(client, args.issue_id, args.work_item_id);
  if (!deleted) co_return std::unexpected(tool_failure(deleted.error()));
  plv::json::Object confirmation;
  confirmation.append("ok", true);
  // Only the work item id is echoed, not the issue id, and only after the delete has succeeded.
  confirmation.append("deleted_work_item_id", std::move(args.work_item_id));
  co_return change_made_text(to_pretty_json(plv::json::Value(std::move(confirmation))));
}

}  // namespace plovane::tools
