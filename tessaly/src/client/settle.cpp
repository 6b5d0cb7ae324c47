#include "tessaly/src/client/settle.h"

#include <cstdint>
#include <utility>

#include "platform/http/failures.h"
#include "tessaly/src/client/lossy_utf8.h"

namespace tessaly::client::detail {
namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }
bool is_server_error(std::uint16_t status) { return status >= 500 && status <= 599; }

Settled status_error(std::string_view url, std::uint16_t status, std::string body) {
  return Settled{
      .result = std::unexpected(
          RequestError::Status{.status = status, .url = std::string(url), .body = std::move(body)}),
      .retryable = is_server_error(status),
  };
}

// A body cut at a byte limit may end inside a character: that piece is dropped rather than shown
// as a replacement character.
std::string_view without_cut_character(std::string_view bytes) {
  std::size_t start = bytes.size();
  while (start > 0 && bytes.size() - start < 3 &&
         (static_cast<std::uint8_t>(bytes[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  if (start == 0) return bytes;
  const auto lead = static_cast<std::uint8_t>(bytes[start - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > 1 && bytes.size() - (start - 1) < length) return bytes.substr(0, start - 1);
  return bytes;
}

// The error body as text; one cut at the size limit says so.
std::string error_text(const plv::http::Response& response) {
  if (!response.body_cut) return decode_lossy_utf8(response.body);
  std::string text = decode_lossy_utf8(without_cut_character(response.body));
  text += " [cut: ";
  text += plv::http::failures::body_limit();
  text += ']';
  return text;
}

}  // namespace

Settled settle(std::string_view url, plv::http::Outcome outcome) {
  if (outcome) {
    if (is_success(outcome->status)) return Settled{.result = std::move(outcome->body)};
    return status_error(url, outcome->status, error_text(*outcome));
  }
  plv::http::Failure failure = std::move(outcome).error();
  // The redirect is the tracker's answer; where it led is said in place of a body.
  if (failure.stage == plv::http::Failure::Stage::RefusedRedirect) {
    return status_error(url, failure.status, std::move(failure.description));
  }
  const bool body_broke = failure.stage == plv::http::Failure::Stage::Body;
  if (body_broke && !is_success(failure.status)) return status_error(url, failure.status, {});
  return Settled{
      .result = std::unexpected(
          RequestError::SendFailed{.url = std::string(url), .source = std::move(failure)}),
      .retryable = !body_broke,
  };
}

}  // namespace tessaly::client::detail
