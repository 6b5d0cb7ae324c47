#pragma once

#include <string_view>

#include "platform/json/value.h"

namespace plovane {

inline constexpr std::string_view SERVER_NAME = "plovane";
inline constexpr std::string_view SERVER_VERSION = "0.1.0";
// Answered whatever version the peer asks for.
inline constexpr std::string_view PROTOCOL_VERSION = "2025-11-25";

[[nodiscard]] std::string_view instructions();

// The initialize result: {"protocolVersion", "capabilities": {"tools": {}}, "serverInfo":
// {"name", "version"}, "instructions"}, in that order.
[[nodiscard]] plv::json::Object server_info();

}  // namespace plovane
