/*
 * Turns one HTTP outcome into a Settled value: a 2xx body, or a RequestError with a flag saying
 * whether a GET may try again. A non-2xx answer becomes a Status error with a bounded body text. A
 * failure that got no answer becomes SendFailed.
 */
#include "tessaly/src/client/settle.h"

#include <cstdint>
#include <utility>

#include "tessaly/src/client/error_body.h"

namespace tessaly::client::detail {
namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }
bool is_server_error(std::uint16_t status) { return status >= 500 && status <= 599; }

// Only 500–599 is retryable. For example, 404 or 429 comes back at once, and 503 is tried again.
Settled status_error(std::string_view url, std::uint16_t status, std::string body) {
  return Settled{
      .result = std::unexpected(
          RequestError::Status{.status = status, .url = std::string(url), .body = std::move(body)}),
      .retryable = is_server_error(status),
  };
}

}  // namespace

Settled settle(std::string_view url, plv::http::Outcome outcome) {
  if (outcome) {
    if (is_success(outcome->status)) return Settled{.result = std::move(outcome->body)};
    return status_error(url, outcome->status, shown_error_body(outcome->body, outcome->body_cut));
  }
  plv::http::Failure failure = std::move(outcome).error();
  // The redirect is the tracker's answer; where it led is said in place of a body.
  if (failure.stage == plv::http::Failure::Stage::RefusedRedirect) {
    return status_error(url, failure.status, std::move(failure.description));
  }
  // A 2xx answer whose body broke off falls through to a non-retryable SendFailed. A broken body
  // under any other status is that status with an empty body. Every other failure is a retryable
  // SendFailed.
  const bool body_broke = failure.stage == plv::http::Failure::Stage::Body;
  if (body_broke && !is_success(failure.status)) return status_error(url, failure.status, {});
  return Settled{
      .result = std::unexpected(
          RequestError::SendFailed{.url = std::string(url), .source = std::move(failure)}),
      .retryable = !body_broke,
  };
}

}  // namespace tessaly::client::detail
