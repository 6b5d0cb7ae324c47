#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/http/request.h"
#include "platform/json/error.h"

namespace tessaly::client {

// The error of one HTTP exchange with the tracker. Every kind keeps the request URL as it was
// formed, not normalised, but with any password of its userinfo hidden (plv::http::shown_url),
// and its display text is what the user finally reads.
class RequestError {
 public:
  // The tracker answered with a status outside 200 to 299; `body` is the answer as text, its
  // start only when it is long (detail::shown_error_body).
  struct Status {
    std::uint16_t status = 0;
    std::string url;
    std::string body;
  };
  // A 2xx body did not read as the expected record.
  struct Decode {
    std::string url;
    plv::json::ReadError source;
  };
  // No usable response: not formed, not sent, no head in time, or a 2xx body that broke off.
  struct SendFailed {
    std::string url;
    plv::http::Failure source;
  };
  // A paged list that would never end: the page at `url` repeated the bytes of the page before
  // it (a tracker or proxy that ignores $skip), or it was the last one allowed and still full.
  struct EndlessPaging {
    enum class Reason : std::uint8_t { RepeatedPage, TooManyPages };
    std::string url;
    Reason reason = Reason::RepeatedPage;
    std::size_t pages = 0;  // pages read, this one included
  };
  using Kind = std::variant<Status, Decode, SendFailed, EndlessPaging>;

  RequestError(Status error);
  RequestError(Decode error);
  RequestError(SendFailed error);
  RequestError(EndlessPaging error);

  // Marks the error of a POST whose answer carried this 2xx status: the tracker has most likely
  // carried the change out, and the text says so, so that nobody repeats it blindly.
  [[nodiscard]] RequestError accepted_with(std::uint16_t status) && {
    accepted_status_ = status;
    return std::move(*this);
  }

  [[nodiscard]] const Kind& kind() const { return kind_; }
  [[nodiscard]] const std::string& url() const;
  // The 2xx status of a POST that failed afterwards; 0 for every other error.
  [[nodiscard]] std::uint16_t accepted_status() const { return accepted_status_; }
  // "HTTP {} from {}: {}", "decode response from {}: {}", "transport error to {}: {}" or
  // "paging stopped at {}: {}", then for an accepted POST the clause that says so.
  [[nodiscard]] std::string to_string() const;

 private:
  Kind kind_;
  std::uint16_t accepted_status_ = 0;
};

}  // namespace tessaly::client
