#pragma once

#include <asio/awaitable.hpp>

#include "src/server/render.h"

namespace plovane::tools {

// The body of a tool that is listed but not built yet: it fails the call with -32603
// "not implemented yet" rather than pretend to work.
[[nodiscard]] asio::awaitable<ToolText> unbuilt_body();

}  // namespace plovane::tools
