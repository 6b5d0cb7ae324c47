#pragma once

#include <source_location>
#include <string_view>

namespace plv {

// Stops the process for a broken invariant: one report on standard error naming the place and
// what broke, then std::abort(). Never returns.
[[noreturn]] void fatal(std::string_view what,
                        std::source_location where = std::source_location::current());

}  // namespace plv
