#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <string_view>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"

namespace tessaly::api {

// Adds a comment to the issue (its id percent-encoded in the path) with one POST, never
// repeated. The text is sent as given, even when empty; the answer's body is not read as JSON.
// An empty issue id fails with ISSUE_ID_REQUIRED before any request.
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> post_issue_comment(
    const client::TrackerClient& client, std::string_view issue_id, std::string_view text);

}  // namespace tessaly::api
