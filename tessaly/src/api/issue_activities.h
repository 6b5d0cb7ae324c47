#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/activity.h"

namespace tessaly::api {

// The tracker hands out the history in pages of this many entries.
inline constexpr std::uint32_t ACTIVITY_PAGE_SIZE = client::PAGE_SIZE;

// The first `limit` entries of the issue's change history, read page by page until a short page
// or until `limit` entries are in hand; at least one page is always read, also for limit 0. A
// failed page fails the whole operation: no partial history is returned.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Activity>, client::ClientError>>
fetch_issue_activities(const client::TrackerClient& client, std::string_view issue_id,
                       std::uint32_t limit);

}  // namespace tessaly::api
