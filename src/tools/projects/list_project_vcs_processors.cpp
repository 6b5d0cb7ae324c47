/*
 * Lists a project's VCS processors. Unlike the other listings, the reply is written by
 * write_vcs_processor_list through to_pretty_json_with instead of being converted directly.
 */
#include "src/tools/projects/tools.h"
#include "tessaly/src/api/projects.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_project_vcs_processors(
    ProjectRefArgs args, const tessaly::client::TrackerClient& client) {
  auto processors = co_await tessaly::api::fetch_vcs_processors(client, args.short_name);
  if (!processors) co_return std::unexpected(tool_failure(processors.error()));
  co_return to_pretty_json_with([&](plv::json::Writer& writer) {
    tessaly::api::write_vcs_processor_list(writer, *processors);
  });
}

}  // namespace plovane::tools
