#pragma once

#include <source_location>
#include <string_view>

namespace plv::json::detail {

// A caller broke the cursor's or writer's contract (a value written where a key belongs, an
// object closed by end_array, ...): that is a bug, not bad input, so the process stops.
[[noreturn]] void broken_invariant(std::string_view what,
                                   std::source_location where = std::source_location::current());

}  // namespace plv::json::detail
