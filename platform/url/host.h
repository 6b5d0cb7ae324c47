#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/url/failure.h"

namespace plv::url {

// Parses the host text of an authority and gives its serialized form: a bracketed IPv6 address
// ("[::1]"), a dotted IPv4 address, a lower-case ASCII domain, or, when is_opaque (schemes
// without special handling), the text itself with controls and non-ASCII bytes
// percent-encoded. An opaque host may be empty; any other host text must not be.
[[nodiscard]] std::expected<std::string, Failure> parse_host(std::string_view input,
                                                             bool is_opaque);

}  // namespace plv::url
