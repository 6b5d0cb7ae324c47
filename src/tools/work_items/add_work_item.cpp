/*
 * Records work time on an issue and confirms with an object that echoes the issue id and the
 * minutes as given.
 */
#include "platform/json/value.h"
#include "src/tools/work_items/tools.h"
#include "tessaly/src/api/work_items.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_add_work_item(AddWorkItemArgs args,
                                            const tessaly::client::TrackerClient& client) {
  auto posted =
      co_await tessaly::api::post_work_item(client, args.issue_id, args.minutes, args.description);
  if (!posted) co_return std::unexpected(tool_failure(posted.error()));
  plv::json::Object confirmation;
  confirmation.append("ok", true);
  // Moved only after the post has returned, because the call read args.issue_id.
  confirmation.append("issue_id", std::move(args.issue_id));
  // The number the caller gave, not the "{}m" text the tracker was sent.
  confirmation.append("minutes", args.minutes);
  co_return change_made_text(to_pretty_json(plv::json::Value(std::move(confirmation))));
}

}  // namespace plovane::tools
