/*
 * The one coroutine that every pending tool body returns, so all of them fail alike.
 */
#include "src/tools/unbuilt_body.h"

namespace plovane::tools {

asio::awaitable<ToolText> unbuilt_body() {
  co_return std::unexpected(tool_failure("not implemented yet"));
}

}  // namespace plovane::tools
