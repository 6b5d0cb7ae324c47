/*
 * Reads the tracker's base URL and then its token from the environment, stopping at the first
 * failure. Each failure becomes a StartupError that names the variable, with a cause that never
 * shows the token and shows the URL only in its password-hiding form.
 */
#include "src/startup/tracker_settings.h"

#include "platform/http/shown_url.h"
#include "src/startup/base_url.h"

namespace plovane {

namespace {

constexpr const char* BASE_URL_VARIABLE = "YOUTRACK_BASE_URL";
constexpr const char* TOKEN_VARIABLE = "YOUTRACK_TOKEN";

// What an error about a value that is not UTF-8 shows of it.
enum class ValueShown {
  WithoutPassword,  // the base URL's userinfo may hold one
  Not,              // a token is never shown, not even in part
};

std::expected<std::string, StartupError> read_required(const VariableLookup& environment,
                                                       const char* name, ValueShown shown) {
  auto value = read_text_variable(environment, name);
  if (value) return std::move(*value);
  VariableError error = std::move(value).error();
  std::string cause;
  // Unset variables and the base URL get the full cause. For a token that is not UTF-8, only the
  // fixed not-Unicode text is used, so none of its bytes reach the message.
  if (!error.present || shown == ValueShown::WithoutPassword) {
    error.value = plv::http::shown_configured_url(error.value);
    cause = error.to_string();
  } else {
    cause = std::string(VariableError::NOT_UNICODE);
  }
  return std::unexpected(StartupError{
      .message = std::string(name) + " environment variable is required", .causes = {cause}});
}

}  // namespace

std::expected<TrackerSettings, StartupError> read_tracker_settings(
    const VariableLookup& environment) {
  auto base_url = read_required(environment, BASE_URL_VARIABLE, ValueShown::WithoutPassword);
  if (!base_url) return std::unexpected(std::move(base_url).error());
  // The URL is checked before the token is read, so a bad URL is reported even when the token is
  // also missing.
  if (auto checked = check_base_url(*base_url); !checked) {
    return std::unexpected(StartupError{
        .message = "YOUTRACK_BASE_URL is not a valid URL: " + shown_base_url(*base_url),
        .causes = {std::move(checked).error()}});
  }
  auto token = read_required(environment, TOKEN_VARIABLE, ValueShown::Not);
  if (!token) return std::unexpected(std::move(token).error());
  return TrackerSettings{.base_url = std::move(*base_url), .token = std::move(*token)};
}

}  // namespace plovane
