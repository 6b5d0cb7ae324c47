/*
 * Fetches the client's current user. A failure becomes the tool's failure, and a success is
 * rendered as pretty JSON.
 */
#include "src/tools/users/tools.h"
#include "tessaly/src/api/users.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_get_current_user(const tessaly::client::TrackerClient& client) {
  auto user = co_await tessaly::api::fetch_current_user(client);
  if (!user) co_return std::unexpected(tool_failure(user.error()));
  co_return to_pretty_json(*user);
}

}  // namespace plovane::tools
