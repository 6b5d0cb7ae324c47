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
// a single POST. Neither the command nor the ids are checked or trimmed: the tracker judges them.
// The 2xx body is dropped.
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> run_command(
    const client::TrackerClient& client, std::string_view command,
    const std::vector<std::string>& issue_ids);

}  // namespace tessaly::api
