#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace plv::url {

// Checks that text parses as an absolute URL, with any scheme. On failure the error is the
// parser's message for the reason ("empty host", "invalid port number", ...); text without a
// scheme, the empty text included, gives "relative URL without a base".
[[nodiscard]] std::expected<void, std::string> check(std::string_view text);

}  // namespace plv::url
