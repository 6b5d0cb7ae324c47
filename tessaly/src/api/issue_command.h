#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"

namespace tessaly::api {

// Applies one command of the tracker's command language to the issues, in the order given, with
// a single POST. Nothing is trimmed and the tracker judges the command and the ids, except that
// an empty id fails with ISSUE_ID_REQUIRED before anything is sent. The 2xx body is dropped.
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> run_command(
    const client::TrackerClient& client, std::string_view command,
    const std::vector<std::string>& issue_ids);

}  // namespace tessaly::api
