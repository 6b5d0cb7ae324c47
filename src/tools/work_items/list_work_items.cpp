#include "src/tools/work_items/tools.h"
#include "tessaly/src/api/work_items.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_work_items(ListWorkItemsArgs args,
                                              const tessaly::client::TrackerClient& client) {
  auto items = co_await tessaly::api::fetch_work_items(client, args.issue_id);
  if (!items) co_return std::unexpected(tool_failure(items.error()));
  co_return to_pretty_json(*items);
}

}  // namespace plovane::tools
