#include "src/tools/agile/tools.h"
#include "tessaly/src/api/agile.h"

namespace plovane::tools {

// The board name is looked up exactly as given, blank or not; every page of sprints is read
// before anything is written.
asio::awaitable<ToolText> run_list_sprints(ListSprintsArgs args,
                                           const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(
      co_await tessaly::api::fetch_sprints_by_board_name(client, args.board_name));
}

}  // namespace plovane::tools
