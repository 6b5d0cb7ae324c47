/*
 * Prints a failed property's source file, line and message on standard error, then aborts.
 */
#include "fuzz/support/check.h"

#include <cstdio>
#include <cstdlib>

namespace plv::fuzz {

void require(bool holds, std::string_view what, std::source_location where) {
  if (!holds) fail(what, where);
}

void fail(std::string_view what, std::source_location where) {
  // The %.*s form prints exactly what.size() bytes, since a string_view need not end in a null.
  std::fprintf(stderr, "fuzz check failed at %s:%u: %.*s\n", where.file_name(),
               static_cast<unsigned>(where.line()), static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace plv::fuzz
