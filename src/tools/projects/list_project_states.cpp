/*
 * Lists a project's states. A failed fetch becomes the tool's failure; otherwise the whole reply
 * is rendered as pretty JSON.
 */
#include "src/tools/projects/tools.h"
#include "tessaly/src/api/projects.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_project_states(ProjectRefArgs args,
                                                  const tessaly::client::TrackerClient& client) {
  auto states = co_await tessaly::api::fetch_project_states(client, args.short_name);
  if (!states) co_return std::unexpected(tool_failure(states.error()));
  co_return to_pretty_json(*states);
}

}  // namespace plovane::tools
