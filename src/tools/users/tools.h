#pragma once

#include <asio/awaitable.hpp>

#include "src/toolkit/render.h"
#include "src/tools/users/arguments.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane::tools {

// The bodies of the user tools: each makes its tracker requests one after another and yields
// the result text, or -32603 with the error's text.
[[nodiscard]] asio::awaitable<ToolText> run_get_current_user(
    const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_list_users(
    ListUsersArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_get_user(GetUserArgs args,
                                                     const tessaly::client::TrackerClient& client);

}  // namespace plovane::tools
