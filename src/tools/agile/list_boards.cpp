/*
 * Body of the board-listing tool: fetches the agile boards and yields them, or the fetch error, as
 * the tool text.
 */
#include "src/tools/agile/tools.h"
#include "tessaly/src/api/agile.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_boards(const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_agile_boards(client));
}

}  // namespace plovane::tools
