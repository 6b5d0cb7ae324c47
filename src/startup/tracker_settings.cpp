#include "src/startup/tracker_settings.h"

#include "src/startup/base_url.h"

namespace plovane {

namespace {

constexpr const char* BASE_URL_VARIABLE = "YOUTRACK_BASE_URL";
constexpr const char* TOKEN_VARIABLE = "YOUTRACK_TOKEN";

std::expected<std::string, StartupError> read_required(const VariableLookup& environment,
                                                       const char* name) {
  auto value = read_text_variable(environment, name);
  if (value) return std::move(*value);
  return std::unexpected(
      StartupError{.message = std::string(name) + " environment variable is required",
                   .causes = {value.error().to_string()}});
}

}  // namespace

std::expected<TrackerSettings, StartupError> read_tracker_settings(
    const VariableLookup& environment) {
  auto base_url = read_required(environment, BASE_URL_VARIABLE);
  if (!base_url) return std::unexpected(std::move(base_url).error());
  if (auto checked = check_base_url(*base_url); !checked) {
    return std::unexpected(StartupError{
        .message = "YOUTRACK_BASE_URL is not a valid URL: " + shown_base_url(*base_url),
        .causes = {std::move(checked).error()}});
  }
  auto token = read_required(environment, TOKEN_VARIABLE);
  if (!token) return std::unexpected(std::move(token).error());
  return TrackerSettings{.base_url = std::move(*base_url), .token = std::move(*token)};
}

}  // namespace plovane
