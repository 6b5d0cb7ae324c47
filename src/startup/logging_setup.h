#pragma once

#include <string_view>

#include "src/startup/environment.h"

namespace plovane {

// The server's log target.
inline constexpr std::string_view LOG_TARGET = "plovane";

// Installs the log writer on standard error: colours unless NO_COLOR holds a non-empty text,
// the filter from the log-filter variable. A writer that cannot be installed is a fatal stop.
void install_logging(const VariableLookup& environment);

void log_starting(std::string_view base_url);
void log_shutdown();

}  // namespace plovane
