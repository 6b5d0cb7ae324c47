#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/http/request.h"
#include "tessaly/src/client/request_error.h"

namespace tessaly::client::detail {

// What one exchange means to the client: the body of a 2xx answer, or the error it gives, and
// whether a GET may try again after it (no response at all, or a 5xx status).
struct Settled {
  std::expected<std::string, RequestError> result;
  bool retryable = false;
};

// Error bodies become bounded texts (shown_error_body); a body that broke off leaves a 2xx answer a
// SendFailed and an error status with an empty body; a redirect that was not followed is a Status
// naming where it led.
[[nodiscard]] Settled settle(std::string_view url, plv::http::Outcome outcome);

}  // namespace tessaly::client::detail
