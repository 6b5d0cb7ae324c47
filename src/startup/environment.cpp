/*
 * Reads start-up settings through a replaceable lookup. process_environment wraps getenv and
 * copies each value; read_text_variable turns a lookup into the text, an unset error, or a
 * not-UTF-8 error that keeps the raw bytes; os_text_debug_form renders those bytes for messages.
 */
#include "src/startup/environment.h"

#include <cstdlib>

#include "platform/text/quoted.h"
#include "platform/text/utf8.h"

namespace plovane {

VariableLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // An unset variable becomes nullopt, which is distinct from a variable set to the empty
    // string.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::string VariableError::to_string() const {
  if (!present) return std::string(NOT_FOUND);
  return std::string(NOT_UNICODE) + ": " + os_text_debug_form(value);
}

std::expected<std::string, VariableError> read_text_variable(const VariableLookup& environment,
                                                             const char* name) {
  auto value = environment(name);
  if (!value) return std::unexpected(VariableError{.present = false, .value = {}});
  if (!plv::text::is_utf8(*value)) {
    return std::unexpected(VariableError{.present = true, .value = std::move(*value)});
  }
  return std::move(*value);
}

std::string os_text_debug_form(std::string_view bytes) {
  std::string out;
  plv::text::append_quoted(
      out, bytes, {.invalid = plv::text::InvalidUtf8::HexBytes, .escape_apostrophe = true});
  return out;
}

}  // namespace plovane
