#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/work_item.h"

namespace tessaly::api {

// The issue's work items with their ids, read page by page.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::WorkItemFull>, client::ClientError>>
fetch_work_items(const client::TrackerClient& client, std::string_view issue_id);

// Logs `minutes` of work against the issue with one POST, never repeated. Before anything is
// sent, 0 minutes fails with "minutes must be positive" and then an empty description (tested
// untrimmed: blanks pass) with "description is required".
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> post_work_item(
    const client::TrackerClient& client, std::string_view issue_id, std::uint32_t minutes,
    std::string_view description);

// Removes one work item of the issue with one DELETE; both ids are percent-encoded. An empty
// issue id fails with ISSUE_ID_REQUIRED, then an empty work item id with WORK_ITEM_ID_REQUIRED,
// before any request; the issue id is checked first by the other two operations as well.
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> delete_work_item_record(
    const client::TrackerClient& client, std::string_view issue_id, std::string_view work_item_id);

}  // namespace tessaly::api
