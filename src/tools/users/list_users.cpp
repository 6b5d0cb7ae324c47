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
  co_return to_tool_text(co_await tessaly::api::fetch_users(client, optional_view(args.query),
                                                            args.top.value_or(DEFAULT_TOP)));
}

}  // namespace plovane::tools
