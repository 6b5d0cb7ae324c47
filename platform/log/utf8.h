#pragma once

#include <string_view>

namespace plv::log {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence at the start of bytes, or 0 when it does not
// begin with one. Sets code_point on success.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view bytes, char32_t& code_point);

}  // namespace plv::log
