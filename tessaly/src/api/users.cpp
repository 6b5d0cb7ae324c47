/*
 * Reads users: the token's own user, a bounded search, and one user by login, all asking for
 * USER_FIELDS. Single-user reads go through get_users_as, which only wraps the request error as a
 * ClientError. The search passes its top to get_list as the bound that the answer must keep.
 */
#include "tessaly/src/api/users.h"

#include <string>

#include "tessaly/src/api/path_ids.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/requests.h"

namespace tessaly::api {

namespace {

// A namespace-scope string built during static initialization; every path appends its further
// parameters after it with '&'.
const std::string FIELDS_QUERY = "?fields=" + std::string(USER_FIELDS);

// A GET of one user or a list of them; every failure is the request's own, passed on unchanged.
template <class T>
asio::awaitable<std::expected<T, client::ClientError>> get_users_as(
    const client::TrackerClient& client, std::string path) {
  auto record = co_await client::get_json<T>(client, path);
  if (!record) co_return std::unexpected(client::ClientError(std::move(record).error()));
  co_return std::move(*record);
}

}  // namespace

asio::awaitable<std::expected<model::User, client::ClientError>> fetch_current_user(
    const client::TrackerClient& client) {
  return get_users_as<model::User>(client, "/api/users/me" + FIELDS_QUERY);
}

asio::awaitable<std::expected<std::vector<model::User>, client::ClientError>> fetch_users(
    const client::TrackerClient& client, std::optional<std::string_view> query, std::uint32_t top) {
  std::string path = "/api/users" + FIELDS_QUERY + "&$top=" + std::to_string(top);
  // An empty query is left out entirely, unlike the issue search, which always sends "&query=".
  if (query && !query->empty()) path += "&query=" + client::encode_path_segment(*query);
  auto users = co_await client::get_list<model::User>(client, path, client::asked_with_top(top));
  if (!users) co_return std::unexpected(client::ClientError(std::move(users).error()));
  co_return std::move(*users);
}

asio::awaitable<std::expected<model::User, client::ClientError>> fetch_user(
    const client::TrackerClient& client, std::string_view login) {
  // The segment's error is already a ClientError, so it is passed on as is.
  const auto segment = detail::id_segment(login, LOGIN_REQUIRED);
  if (!segment) co_return std::unexpected(segment.error());
  co_return co_await get_users_as<model::User>(client, "/api/users/" + *segment + FIELDS_QUERY);
}

}  // namespace tessaly::api
