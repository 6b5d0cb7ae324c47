#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plv::url {

// Eight 16-bit pieces, most significant first.
using Ipv6Address = std::array<std::uint16_t, 8>;

// Reads the text between the brackets of an IPv6 host: hexadecimal pieces of up to four digits
// separated by ':', at most one "::" standing for a run of zero pieces, and optionally a
// dotted-decimal IPv4 address as the last two pieces. Nullopt when the text is not one.
[[nodiscard]] std::optional<Ipv6Address> parse_ipv6(std::string_view text);

// The canonical text without brackets: lower-case pieces without leading zeros, and the first
// longest run of two or more zero pieces written as "::".
[[nodiscard]] std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace plv::url
