#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plv::url {

// Turns a domain (UTF-8, already percent-decoded) into its ASCII form. An all-ASCII domain is
// only lower-cased, so its labels are kept even when they are not valid Punycode; any other goes
// through UTS #46 processing, non-transitional, with the bidi and joiner checks and without the
// hyphen, STD3 and DNS-length rules. Nullopt when that processing reports an error, including
// for bytes that are not UTF-8. The result may be empty or hold characters that no domain may
// hold: the caller checks both.
[[nodiscard]] std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace plv::url
