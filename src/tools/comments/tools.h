#pragma once

#include <asio/awaitable.hpp>

#include "src/toolkit/render.h"
#include "src/tools/comments/arguments.h"
#include "tessaly/src/client/tracker_client.h"

namespace plovane::tools {

// The bodies of the comment tools: each makes its tracker requests one after another and yields
// the result text, or -32603 with the error's text.
[[nodiscard]] asio::awaitable<ToolText> run_list_comments(
    ListCommentsArgs args, const tessaly::client::TrackerClient& client);
[[nodiscard]] asio::awaitable<ToolText> run_add_comment(
    AddCommentArgs args, const tessaly::client::TrackerClient& client);

}  // namespace plovane::tools
