/*
 * Lists an issue's work items and renders the tracker's result, value or error, through
 * to_tool_text.
 */
#include "src/tools/work_items/tools.h"
#include "tessaly/src/api/work_items.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_work_items(ListWorkItemsArgs args,
                                              const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_work_items(client, args.issue_id));
}

}  // namespace plovane::tools
