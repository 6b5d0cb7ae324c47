#include "src/toolkit/optional_view.h"
#include "src/tools/users/tools.h"
#include "tessaly/src/api/users.h"

namespace plovane::tools {

namespace {

// Without a `top` the tool asks for this many; the operation itself has no default.
constexpr std::uint32_t DEFAULT_TOP = 100;

}  // namespace

asio::awaitable<ToolText> run_list_users(ListUsersArgs args,
                                         const tessaly::client::TrackerClient& client) {
  auto users = co_await tessaly::api::fetch_users(client, optional_view(args.query),
                                                  args.top.value_or(DEFAULT_TOP));
  if (!users) co_return std::unexpected(tool_failure(users.error()));
  co_return to_pretty_json(*users);
}

}  // namespace plovane::tools
