#pragma once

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

}  // namespace plv::http
