#pragma once

#include <expected>
#include <string>

#include "src/startup/environment.h"
#include "src/startup/startup_error.h"

namespace plovane {

// Where the tracker is and how to authenticate, exactly as configured.
struct TrackerSettings {
  std::string base_url;  // checked to be an http or https URL to append paths to, kept as given
  std::string token;     // may be empty; never logged or shown
};

// YOUTRACK_BASE_URL, then YOUTRACK_TOKEN; the first failure is the error.
[[nodiscard]] std::expected<TrackerSettings, StartupError> read_tracker_settings(
    const VariableLookup& environment);

}  // namespace plovane
