/*
 * Builds the already failed future a route returns when reading fails.
 */
#include "src/toolkit/call_route.h"

namespace plovane::detail {

ToolFuture finished_future(plv::mcp::ProtocolError error) {
  co_return std::unexpected(std::move(error));
}

}  // namespace plovane::detail
