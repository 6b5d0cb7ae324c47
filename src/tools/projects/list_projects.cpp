#include "src/tools/projects/tools.h"
#include "tessaly/src/api/projects.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_projects(const tessaly::client::TrackerClient& client) {
  auto projects = co_await tessaly::api::fetch_projects(client);
  if (!projects) co_return std::unexpected(tool_failure(projects.error()));
  co_return to_pretty_json(*projects);
}

}  // namespace plovane::tools
