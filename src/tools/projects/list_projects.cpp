/*
 * Lists every project the tracker returns; the tool takes no arguments.
 */
#include "src/tools/projects/tools.h"
#include "tessaly/src/api/projects.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_projects(const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_projects(client));
}

}  // namespace plovane::tools
