/*
 * Looks up one project by its short name and renders the tracker's result, value or error.
 */
#include "src/tools/projects/tools.h"
#include "tessaly/src/api/projects.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_get_project(ProjectRefArgs args,
                                          const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(
      co_await tessaly::api::find_project_by_short_name(client, args.short_name));
}

}  // namespace plovane::tools
