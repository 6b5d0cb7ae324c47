#include "src/tools/agile/tools.h"
#include "tessaly/src/api/agile.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_boards(const tessaly::client::TrackerClient& client) {
  auto boards = co_await tessaly::api::fetch_agile_boards(client);
  if (!boards) co_return std::unexpected(tool_failure(boards.error()));
  co_return to_pretty_json(*boards);
}

}  // namespace plovane::tools
