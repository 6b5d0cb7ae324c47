#pragma once

// Ids on their way into a request path. An empty id would leave an empty segment, and the
// request would reach the collection instead of the one thing it names: a DELETE of
// "/api/issues/" or a POST that creates. So every id is refused when empty, before any request:
// an argument with a fixed text naming it, an id that the tracker itself sent with a text that
// says so.

#include <expected>
#include <string>
#include <string_view>

#include "tessaly/src/client/client_error.h"

namespace tessaly::api {

// What each id argument is refused with when it is empty.
inline constexpr std::string_view ISSUE_ID_REQUIRED = "issue id is required";
inline constexpr std::string_view WORK_ITEM_ID_REQUIRED = "work item id is required";
inline constexpr std::string_view ARTICLE_ID_REQUIRED = "article id is required";
inline constexpr std::string_view LOGIN_REQUIRED = "login is required";
inline constexpr std::string_view BOARD_ID_REQUIRED = "board id is required";

namespace detail {

// The id percent-encoded as one path segment, or the Message `refusal` when it is empty.
[[nodiscard]] std::expected<std::string, client::ClientError> id_segment(std::string_view id,
                                                                         std::string_view refusal);

// The Message for an id the tracker sent empty: "the tracker sent {what} with an empty id".
[[nodiscard]] client::ClientError empty_tracker_id(std::string_view what);

}  // namespace detail
}  // namespace tessaly::api
