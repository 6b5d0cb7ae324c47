#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plv::url {

// Whether a domain (already in ASCII) must be read as an IPv4 address: its last label, after
// one trailing '.' is dropped, is all decimal digits or a number in the 0x form ("0x", "0x1f").
[[nodiscard]] bool ends_in_a_number(std::string_view domain);

// Reads one to four '.'-separated numbers, each decimal, hexadecimal after "0x"/"0X" or octal
// after a leading '0'; the last number fills all remaining bytes ("1.65535" is 1.0.255.255).
// A single trailing '.' is allowed. Nullopt when any part is not a number or a value does not
// fit its bytes.
[[nodiscard]] std::optional<std::uint32_t> parse_ipv4(std::string_view text);

// The dotted-decimal form, e.g. "192.168.0.1".
[[nodiscard]] std::string serialize_ipv4(std::uint32_t address);

}  // namespace plv::url
