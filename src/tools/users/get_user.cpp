/*
 * Looks up one user by login and renders the tracker's result, value or error.
 */
#include "src/tools/users/tools.h"
#include "tessaly/src/api/users.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_get_user(GetUserArgs args,
                                       const tessaly::client::TrackerClient& client) {
  co_return to_tool_text(co_await tessaly::api::fetch_user(client, args.login));
}

}  // namespace plovane::tools
