#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/failure.h"

namespace plv::url {

// What an absolute URL's authority says, once parsed. The path, query and fragment cannot make
// a URL invalid, so only whether the last two are there is kept.
struct UrlParts {
  std::string scheme;                 // lower case, without the ':'
  std::optional<std::string> host;    // serialized ("[::1]", "10.0.0.1", "example.com"); none
                                      // for URLs without an authority ("mailto:x")
  std::optional<std::uint16_t> port;  // none when absent or equal to the scheme's default
  bool has_query = false;             // a '?' starts one, even with nothing after it
  bool has_fragment = false;          // a '#' starts one, even with nothing after it
};

// Parses text as an absolute URL (no base URL to resolve against), the way browsers do:
// surrounding controls and spaces are dropped, tabs and newlines anywhere are ignored, any
// scheme is accepted, and http, https, ws, wss, ftp and file get their special host rules.
[[nodiscard]] std::expected<UrlParts, Failure> parse_absolute(std::string_view text);

}  // namespace plv::url
