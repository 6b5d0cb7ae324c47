#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace plv::http {

// The absolute URL that a Location value leads to from `current`, resolved as libcurl resolves
// it when it follows a redirect; null when it does not resolve.
[[nodiscard]] std::optional<std::string> resolve_location(std::string_view current,
                                                          std::string_view location);

// Whether two absolute URLs have the same origin: scheme, host (in any letter case) and port,
// a port left out being the scheme's default. False when either does not parse.
[[nodiscard]] bool same_origin(std::string_view a, std::string_view b);

// Where libcurl sends a request for a URL: the scheme and host it reads there (the scheme in
// lower case, the host much as it is written, an IPv6 address in brackets) and the port, the
// scheme's default when none is written.
struct RequestOrigin {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
};

// The origin of `url` as libcurl reads it for a request (PATH_AS_IS, any scheme parsed); the
// error is libcurl's message when it cannot read one ("Port number was not a decimal number
// between 0 and 65535", "Malformed input to a URL function", ...).
[[nodiscard]] std::expected<RequestOrigin, std::string> request_origin(std::string_view url);

}  // namespace plv::http
