#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_metadata.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_link_types(const tessaly::client::TrackerClient& client) {
  auto types = co_await tessaly::api::fetch_link_types(client);
  if (!types) co_return std::unexpected(tool_failure(types.error()));
  co_return to_pretty_json(*types);
}

}  // namespace plovane::tools
