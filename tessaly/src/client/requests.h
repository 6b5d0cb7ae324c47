#pragma once

#include <array>
#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/json/read_as.h"
#include "platform/json/value.h"
#include "tessaly/src/client/change_answer.h"
#include "tessaly/src/client/request_error.h"
#include "tessaly/src/client/tracker_client.h"

namespace tessaly::client {

// The waits of a GET before its second and third attempt.
inline constexpr std::array<std::chrono::milliseconds, 2> BACKOFF{std::chrono::milliseconds(200),
                                                                  std::chrono::milliseconds(800)};

template <class T>
using Expected = std::expected<T, RequestError>;

// GET of a full URL, tried up to three times: a failed send or a 5xx waits and tries again,
// any other status comes back at once, and so does a 2xx body that breaks off. The body of a
// 2xx answer as bytes, or the last attempt's error.
asio::awaitable<Expected<std::string>> get_with_retry(const TrackerClient& client, std::string url);

// One POST of base_url + path with the body as compact JSON: the 2xx body as bytes. Never
// repeated: the tracker may have acted on it. A 2xx answer that the tracker's API cannot have
// given (an HTML page, a body that is not JSON) is a NotFromApi error. When the change may have
// been made and the call fails all the same (a 2xx answer whose body breaks off, or a request
// that went out whole and got no answer), the error says so.
asio::awaitable<Expected<std::string>> post_json(const TrackerClient& client, std::string_view path,
                                                 const plv::json::Value& body);

namespace detail {

asio::awaitable<Expected<ChangeAnswer>> post_for_answer(const TrackerClient& client,
                                                        std::string_view path,
                                                        const plv::json::Value& body);

}  // namespace detail

// One DELETE of base_url + path; the 2xx body is read and dropped. Its answer is judged as a
// POST's is.
asio::awaitable<Expected<void>> delete_(const TrackerClient& client, std::string_view path);

// A 2xx body read as T: exactly one JSON value with white space around it. A Decode error
// carries the reader's message with its position.
template <class T>
[[nodiscard]] Expected<T> read_body(std::string_view url, std::string_view body) {
  auto record = plv::json::read_text<T>(body);
  if (!record) {
    return std::unexpected(
        RequestError::Decode{.url = std::string(url), .source = std::move(record).error()});
  }
  return std::move(*record);
}

// GET of base_url + path with retry, read as T.
template <class T>
asio::awaitable<Expected<T>> get_json(const TrackerClient& client, std::string_view path) {
  std::string url = client.url_for(path);
  auto body = co_await get_with_retry(client, url);
  if (!body) co_return std::unexpected(std::move(body).error());
  co_return read_body<T>(url, *body);
}

// POST of base_url + path, its 2xx body read as T; a body that does not read is a Decode error
// that says the tracker accepted the request.
template <class T>
asio::awaitable<Expected<T>> post_json_as(const TrackerClient& client, std::string_view path,
                                          const plv::json::Value& body) {
  auto answer = co_await detail::post_for_answer(client, path, body);
  if (!answer) co_return std::unexpected(std::move(answer).error());
  auto record = read_body<T>(client.url_for(path), answer->body);
  if (!record) co_return std::unexpected(std::move(record).error().accepted_with(answer->status));
  co_return std::move(*record);
}

}  // namespace tessaly::client
