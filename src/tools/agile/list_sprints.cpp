#include "src/tools/agile/tools.h"
#include "tessaly/src/api/agile.h"

namespace plovane::tools {

// The board name is looked up exactly as given, blank or not; every page of sprints is read
// before anything is written.
asio::awaitable<ToolText> run_list_sprints(ListSprintsArgs args,
                                           const tessaly::client::TrackerClient& client) {
  auto sprints = co_await tessaly::api::fetch_sprints_by_board_name(client, args.board_name);
  if (!sprints) co_return std::unexpected(tool_failure(sprints.error()));
  co_return to_pretty_json(*sprints);
}

}  // namespace plovane::tools
