#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "platform/memory/budget.h"

namespace plv::http {

// The most bytes of one response body that are kept, as for one input line: a tracker that sends
// more (or never ends) cannot exhaust memory. A 2xx body past it fails; an error body is cut.
inline constexpr std::size_t MAX_BODY_BYTES = std::size_t{64} << 20;

enum class Method : std::uint8_t { Get, Post, Delete };

// One request. The client sends exactly these headers besides what HTTP/1.1 itself needs (Host,
// Content-Length): "Authorization: Bearer <token>", "Accept: application/json" and, on a POST,
// "Content-Type: application/json" with `body`.
struct Request {
  Method method = Method::Get;
  std::string url;
  std::string token;
  std::string body;  // sent only with Method::Post
};

// A response whose head and whole body arrived, whatever its status; or an error status (outside
// 200 to 299) whose body passed MAX_BODY_BYTES, cut to that size (`body_cut`). The body's bytes
// stay charged to the memory budget until `charge` is ended or dropped, by whoever holds the body.
struct Response {
  std::uint16_t status = 0;
  std::string body;
  bool body_cut = false;
  memory::Charge charge;
  // The Content-Type of the final head as sent (empty without one): a 2xx answer to a change
  // is told from a page that a gateway in front of the tracker answered by it.
  std::string content_type;
};

// Why no whole response came back, with the text the user sees.
struct Failure {
  enum class Stage : std::uint8_t {
    // Nothing usable arrived: the request could not be formed, the connection failed, or the
    // deadline passed before the response head was complete.
    NoResponse,
    // The final response head arrived (its status is in `status`) but its body did not come
    // whole: the connection broke, the deadline passed while it was read, or a 2xx body passed
    // MAX_BODY_BYTES.
    Body,
    // A POST or DELETE was answered by a complete redirect head (the 3xx status is in `status`,
    // the description names the Location): a change is never followed, so it was not sent there.
    RefusedRedirect,
  };

  Stage stage = Stage::NoResponse;
  std::uint16_t status = 0;
  std::string description;
  // The whole request, head and body, had gone out on the connection before the exchange
  // failed: the server may have received it and acted on it. False when the failure came
  // before that (no connection, name resolution, TLS, a request not yet written whole).
  bool request_sent = false;
};

using Outcome = std::expected<Response, Failure>;

}  // namespace plv::http
