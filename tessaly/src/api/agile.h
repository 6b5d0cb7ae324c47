#pragma once

#include <asio/awaitable.hpp>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/agile_board.h"
#include "tessaly/src/model/sprint.h"

namespace tessaly::api {

// Sprints are read in pages of this many; a shorter page is the last.
inline constexpr std::size_t SPRINT_PAGE_SIZE = client::PAGE_SIZE;

// Every agile board, read page by page, in the tracker's order.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::AgileBoard>, client::ClientError>>
fetch_agile_boards(const client::TrackerClient& client);

// The first board, in the tracker's order, whose name has exactly the bytes of `board_name`
// (nothing trimmed or case-folded). The whole list is fetched on every call; a miss is
// BoardNotFound with the argument as given.
[[nodiscard]] asio::awaitable<std::expected<model::AgileBoard, client::ClientError>>
find_board_by_name(const client::TrackerClient& client, std::string_view board_name);

// All sprints of a board, page after page until a page holds fewer than a full page. A failed
// page, or a list that never ends, fails the whole listing; an empty board id fails with
// BOARD_ID_REQUIRED before any request.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>>
fetch_board_sprints(const client::TrackerClient& client, std::string_view board_id);

// The board found by name, then all its sprints. A board that the tracker sent with an empty id
// fails before its sprints are asked for.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::Sprint>, client::ClientError>>
fetch_sprints_by_board_name(const client::TrackerClient& client, std::string_view board_name);

// Puts the issues on the named sprint of the named board with one command; neither name is
// looked up first, the tracker's command judges them. Blank names or no issues fail before any
// request. The names go into the command untrimmed.
[[nodiscard]] asio::awaitable<std::expected<void, client::ClientError>> add_to_sprint(
    const client::TrackerClient& client, std::string_view board_name, std::string_view sprint_name,
    const std::vector<std::string>& issue_ids);

}  // namespace tessaly::api
