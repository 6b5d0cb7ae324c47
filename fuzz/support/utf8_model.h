#pragma once

#include <string>
#include <string_view>

namespace plv::fuzz {

// Whether bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF. Written from the table of well-formed byte sequences, apart from the code under test.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The bytes with each maximal subpart of an ill-formed sequence replaced by U+FFFD: the longest
// start of a well-formed sequence, or else one byte.
[[nodiscard]] std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace plv::fuzz
