#include "platform/url/host.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/url/code_points.h"
#include "platform/url/idna.h"
#include "platform/url/ipv4.h"
#include "platform/url/ipv6.h"

namespace plv::url {

namespace {

constexpr char HEX_UPPER[] = "0123456789ABCDEF";

// "%41" becomes 'A'; a '%' not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && digit_value(input[i + 1], 16) >= 0 &&
        digit_value(input[i + 2], 16) >= 0) {
      out += static_cast<char>(digit_value(input[i + 1], 16) * 16 + digit_value(input[i + 2], 16));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

std::expected<std::string, Failure> parse_opaque_host(std::string_view input) {
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_byte)) {
    return std::unexpected(Failure::InvalidDomainCharacter);
  }
  // Controls, DEL and every byte of a non-ASCII character are kept percent-encoded.
  std::string out;
  out.reserve(input.size());
  for (const char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) {
      out += '%';
      out += HEX_UPPER[byte >> 4];
      out += HEX_UPPER[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

std::expected<std::string, Failure> parse_domain(std::string_view input) {
  if (input.empty()) return std::unexpected(Failure::EmptyHost);
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii) return std::unexpected(Failure::InvalidInternationalDomainName);
  // A domain made only of characters that map to nothing ("%C2%AD") leaves no host at all.
  if (ascii->empty()) return std::unexpected(Failure::EmptyHost);
  if (std::any_of(ascii->begin(), ascii->end(), is_forbidden_domain_byte)) {
    return std::unexpected(Failure::InvalidDomainCharacter);
  }
  if (!ends_in_a_number(*ascii)) return std::move(*ascii);
  const auto address = parse_ipv4(*ascii);
  if (!address) return std::unexpected(Failure::InvalidIpv4Address);
  return serialize_ipv4(*address);
}

}  // namespace

std::expected<std::string, Failure> parse_host(std::string_view input, bool is_opaque) {
  if (input.starts_with('[')) {
    if (input.size() < 2 || !input.ends_with(']')) {
      return std::unexpected(Failure::InvalidIpv6Address);
    }
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(Failure::InvalidIpv6Address);
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "[" + std::string&&.
    std::string host = "[";
    host += serialize_ipv6(*address);
    host += ']';
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);
  return parse_domain(input);
}

}  // namespace plv::url
