/*
 * Lists the tracker's issue link types; the tool takes no arguments beyond the client.
 */
#include "src/tools/issues/tools.h"
#include "tessaly/src/api/issue_metadata.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_list_link_types(const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_link_types(client));
}

}  // namespace plovane::tools
