#pragma once

// The reads shared by the issue operations: a GET of a path below the base URL, the body read as
// T, or a whole list read page by page; every failure passed on unchanged as the operation's
// error, a path that could not be formed (an empty id) included, before any request.

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaly/src/api/path_ids.h"
#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/requests.h"
#include "tessaly/src/client/tracker_client.h"

namespace tessaly::api::detail {

// A request path, or why it could not be formed.
using PathOrError = std::expected<std::string, client::ClientError>;

// Takes the path by value: callers hand it a freshly built text and await at once.
template <class T>
asio::awaitable<std::expected<T, client::ClientError>> get_as(const client::TrackerClient& client,
                                                              PathOrError path) {
  if (!path) co_return std::unexpected(std::move(path).error());
  auto record = co_await client::get_json<T>(client, *path);
  if (!record) co_return std::unexpected(client::ClientError(std::move(record).error()));
  co_return std::move(*record);
}

// Every entry of the list at that path (its query already begun), read in pages.
template <class Entry>
asio::awaitable<std::expected<std::vector<Entry>, client::ClientError>> get_list_as(
    const client::TrackerClient& client, PathOrError path, client::PagedRead read = {}) {
  if (!path) co_return std::unexpected(std::move(path).error());
  auto entries = co_await client::get_all_pages<Entry>(client, *path, read);
  if (!entries) co_return std::unexpected(client::ClientError(std::move(entries).error()));
  co_return std::move(*entries);
}

// "/api/issues/" + the encoded id + tail (which starts with '/' or '?'); an empty id is refused
// with ISSUE_ID_REQUIRED.
[[nodiscard]] inline PathOrError issue_path(std::string_view issue_id, std::string_view tail) {
  auto segment = id_segment(issue_id, ISSUE_ID_REQUIRED);
  if (!segment) return std::unexpected(std::move(segment).error());
  std::string path = "/api/issues/";
  path += *segment;
  path += tail;
  return path;
}

}  // namespace tessaly::api::detail
