#pragma once

// The reads shared by the issue operations: a GET of a path below the base URL, the body read as
// T, or a whole list read page by page; every failure passed on unchanged as the operation's
// error.

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaly/src/client/client_error.h"
#include "tessaly/src/client/paging.h"
#include "tessaly/src/client/requests.h"
#include "tessaly/src/client/tracker_client.h"

namespace tessaly::api::detail {

// Takes the path by value: callers hand it a freshly built text and await at once.
template <class T>
asio::awaitable<std::expected<T, client::ClientError>> get_as(const client::TrackerClient& client,
                                                              std::string path) {
  auto record = co_await client::get_json<T>(client, path);
  if (!record) co_return std::unexpected(client::ClientError(std::move(record).error()));
  co_return std::move(*record);
}

// Every entry of the list at that path (its query already begun), read in pages.
template <class Entry>
asio::awaitable<std::expected<std::vector<Entry>, client::ClientError>> get_list_as(
    const client::TrackerClient& client, std::string path, client::PagedRead read = {}) {
  auto entries = co_await client::get_all_pages<Entry>(client, path, read);
  if (!entries) co_return std::unexpected(client::ClientError(std::move(entries).error()));
  co_return std::move(*entries);
}

// "/api/issues/" + the encoded id + tail (which starts with '/' or '?').
[[nodiscard]] inline std::string issue_path(std::string_view issue_id, std::string_view tail) {
  std::string path = "/api/issues/";
  path += client::encode_path_segment(issue_id);
  path += tail;
  return path;
}

}  // namespace tessaly::api::detail
