#pragma once

#include <cstddef>

#include "platform/json/value.h"

namespace plv::json::bench {

// A made-up answer shaped like the tracker's: {"issues": [...], "users": [...]} with the
// members, value kinds and texts (escapes, non-ASCII) that real issue lists carry. The same
// seed always gives the same value.
[[nodiscard]] Value tracker_answer(std::size_t issues, std::size_t users);

}  // namespace plv::json::bench
