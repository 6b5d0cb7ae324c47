#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "src/startup/environment.h"
#include "src/startup/startup_error.h"

namespace plovane {

enum class Transport { Stdio, Http };

// Trims white space at both ends and lower-cases the ASCII letters, then "stdio" or "http".
[[nodiscard]] std::expected<Transport, StartupError> parse_transport(std::string_view value);

[[nodiscard]] StartupError missing_transport_value_error();

// The refusal of the http transport; completes at once.
[[nodiscard]] asio::awaitable<StartupError> http_transport_error();

// The transport the process is asked for: the first "--transport VALUE" or "--transport=VALUE"
// among the arguments (the program name excluded) decides; without one, PLV_TRANSPORT, which
// is then the only place read; without that, stdio. An argument looked at that is not UTF-8 is
// a fatal stop.
[[nodiscard]] std::expected<Transport, StartupError> select_transport(
    std::span<const std::string> arguments, const VariableLookup& environment);

}  // namespace plovane
