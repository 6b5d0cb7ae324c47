#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <string>
#include <vector>

#include "src/startup/startup_error.h"

namespace plovane {

// The server's whole life: logging, transport, configuration, the client and the server state,
// the handshake, then serving until the input ends or SIGINT or SIGTERM arrives. `arguments`
// are the command-line arguments after the program name. It runs on the event loop, where the
// service and its requests run too. Succeeds at a normal end; fails with the start-up error to
// report.
[[nodiscard]] asio::awaitable<std::expected<void, StartupError>> run_server(
    std::vector<std::string> arguments);

// Completes when SIGINT or SIGTERM arrives; at once when SIGINT cannot be listened for.
[[nodiscard]] asio::awaitable<void> wait_for_shutdown();

}  // namespace plovane
