#include "src/tools/users/tools.h"
#include "tessaly/src/api/users.h"

namespace plovane::tools {

asio::awaitable<ToolText> run_get_user(GetUserArgs args,
                                       const tessaly::client::TrackerClient& client) {
  auto user = co_await tessaly::api::fetch_user(client, args.login);
  if (!user) co_return std::unexpected(tool_failure(user.error()));
  co_return to_pretty_json(*user);
}

}  // namespace plovane::tools
