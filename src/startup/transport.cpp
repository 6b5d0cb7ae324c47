/*
 * Decides between stdio and http. select_transport scans the arguments for the transport option,
 * falls back to PLV_TRANSPORT and then to stdio, and hands the chosen text to parse_transport;
 * run_server then refuses http through http_transport_error. Failures are StartupErrors, except a
 * non-UTF-8 argument, which ends the process.
 */
#include "src/startup/transport.h"

#include "platform/log/fatal.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"

namespace plovane {

namespace {

constexpr std::string_view OPTION = "--transport";
constexpr std::string_view OPTION_WITH_VALUE = "--transport=";
constexpr const char* VARIABLE = "PLV_TRANSPORT";

// Only the arguments the scan reaches are checked, so arguments after the one holding the
// transport value are never examined.
const std::string& checked_argument(const std::string& argument) {
  if (!plv::text::is_utf8(argument)) {
    plv::fatal("command-line argument is not valid unicode: " + os_text_debug_form(argument));
  }
  return argument;
}

}  // namespace

std::expected<Transport, StartupError> parse_transport(std::string_view value) {
  std::string normalised(plv::text::trim_white_space(value));
  for (char& c : normalised) {
    // Only ASCII letters are lowered and bytes of multi-byte UTF-8 characters are left untouched,
    // so " STDIO " becomes "stdio".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (normalised == "stdio") return Transport::Stdio;
  if (normalised == "http") return Transport::Http;
  return std::unexpected(StartupError{
      .message = "unknown transport " + normalised + "; expected `stdio` or `http`", .causes = {}});
}

StartupError missing_transport_value_error() {
  return StartupError{.message = "`--transport` requires a value (`stdio` or `http`)",
                      .causes = {}};
}

asio::awaitable<StartupError> http_transport_error() {
  co_return StartupError{.message =
                             "the `http` transport is not yet implemented (tracked in "
                             "PLV-6); run with `--transport stdio` (the default)",
                         .causes = {}};
}

std::expected<Transport, StartupError> select_transport(std::span<const std::string> arguments,
                                                        const VariableLookup& environment) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = checked_argument(arguments[i]);
    if (argument == OPTION) {
      // A bare option as the last argument has no value to take; otherwise the next argument is
      // taken whole, even if it looks like another option.
      if (i + 1 == arguments.size()) return std::unexpected(missing_transport_value_error());
      return parse_transport(checked_argument(arguments[i + 1]));
    }
    if (argument.starts_with(OPTION_WITH_VALUE)) {
      return parse_transport(argument.substr(OPTION_WITH_VALUE.size()));
    }
  }
  auto value = read_text_variable(environment, VARIABLE);
  if (value) return parse_transport(*value);
  if (!value.error().present) return Transport::Stdio;
  return std::unexpected(
      StartupError{.message = "reading PLV_TRANSPORT", .causes = {value.error().to_string()}});
}

}  // namespace plovane
