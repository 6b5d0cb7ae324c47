#pragma once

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
  // The tracker answered with a status outside 200 to 299; `body` is the whole answer as text.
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
  using Kind = std::variant<Status, Decode, SendFailed>;

  RequestError(Status error);
  RequestError(Decode error);
  RequestError(SendFailed error);

  [[nodiscard]] const Kind& kind() const { return kind_; }
  [[nodiscard]] const std::string& url() const;
  // "HTTP {} from {}: {}", "decode response from {}: {}" or "transport error to {}: {}".
  [[nodiscard]] std::string to_string() const;

 private:
  Kind kind_;
};

}  // namespace tessaly::client
