#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mcp/line_splitter.h"

namespace plv::fuzz {

// Cuts the input into lines the way the peer is promised they are read, written from the
// framing rules rather than from the splitter, and says whether the splitter's items match.
// Where the rules leave a choice open (whether the byte-order mark or the dropped "\r" count
// towards the length limit, whether a "\r" ends the last line when no "\n" follows it), either
// choice is accepted. Gives an empty text when they match, otherwise what differs.
[[nodiscard]] std::string compare_framing(std::string_view input, std::size_t max_line_bytes,
                                          const std::vector<mcp::InputItem>& items);

}  // namespace plv::fuzz
