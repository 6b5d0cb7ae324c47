#pragma once

#include <cstdint>
#include <string_view>

#include "platform/http/request.h"

// The client's fixed failure descriptions, made in one place.
namespace plv::http::failures {

// The URL did not parse, or the token cannot stand in a header value.
[[nodiscard]] Failure builder();
// The URL parsed but names no host or a scheme other than http and https.
[[nodiscard]] Failure builder_for(std::string_view url);
// No response head arrived: refused, reset, name resolution, TLS, deadline, closed early.
[[nodiscard]] Failure sending(std::string_view url);
// The final head (status) arrived; its body did not.
[[nodiscard]] Failure body(std::uint16_t status);

}  // namespace plv::http::failures
