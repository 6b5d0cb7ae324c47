#include "src/tools/projects/tools.h"
#include "tessaly/src/api/projects.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_get_project(ProjectRefArgs args,
                                          const tessaly::client::TrackerClient& client) {
  auto project = co_await tessaly::api::find_project_by_short_name(client, args.short_name);
  if (!project) co_return std::unexpected(tool_failure(project.error()));
  co_return to_pretty_json(*project);
}

}  // namespace plovane::tools
