#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/tracker_client.h"
#include "tessaly/src/model/user.h"

namespace tessaly::api {

// The user fields every user request asks for.
inline constexpr std::string_view USER_FIELDS = "id,login,fullName,email,banned";

// The user the token belongs to.
[[nodiscard]] asio::awaitable<std::expected<model::User, client::ClientError>> fetch_current_user(
    const client::TrackerClient& client);

// Up to `top` users in one request (`$top` always sent; never `$skip`), filtered by `query`
// when it is given and not empty. The query is sent as given, only percent-encoded. An answer
// with more than `top` users fails: the tracker did not apply `$top`.
[[nodiscard]] asio::awaitable<std::expected<std::vector<model::User>, client::ClientError>>
fetch_users(const client::TrackerClient& client, std::optional<std::string_view> query,
            std::uint32_t top);

// One user by login, percent-encoded; an empty login fails before any request with
// LOGIN_REQUIRED (as a path it would read the list of users).
[[nodiscard]] asio::awaitable<std::expected<model::User, client::ClientError>> fetch_user(
    const client::TrackerClient& client, std::string_view login);

}  // namespace tessaly::api
