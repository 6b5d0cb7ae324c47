#include "platform/json/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace plv::json::detail {

// Prints with %.*s because a string_view need not end in a null, names the caller's file and line,
// then aborts.
void broken_invariant(std::string_view what, std::source_location where) {
  std::fprintf(stderr, "fatal: %.*s (%s:%u)\n", static_cast<int>(what.size()), what.data(),
               where.file_name(), static_cast<unsigned>(where.line()));
  std::abort();
}

}  // namespace plv::json::detail
