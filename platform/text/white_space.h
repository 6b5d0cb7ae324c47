#pragma once

#include <string_view>

namespace plv::text {

// The text without its leading and trailing White_Space characters (space, tab, line ends,
// no-break space, the ideographic space and the others of that Unicode property). The result
// is a view into text. Bytes that are not UTF-8 count as non-white-space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// True when nothing is left of the text after trimming its White_Space.
[[nodiscard]] bool is_blank(std::string_view text);

}  // namespace plv::text
