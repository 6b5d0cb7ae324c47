#include "src/startup/environment.h"

#include <cstdio>
#include <cstdlib>

#include "platform/json/describe.h"
#include "platform/text/utf8.h"

namespace plovane {

VariableLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::string VariableError::to_string() const {
  if (!present) return "environment variable not found";
  return "environment variable was not valid unicode: " + os_text_debug_form(value);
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

namespace {

// The inside of the quoted form of a well-formed run, with apostrophes escaped too.
void append_run(std::string& out, std::string_view run) {
  if (run.empty()) return;
  const std::string quoted = plv::json::quoted_form(run);
  const std::string_view inside = std::string_view(quoted).substr(1, quoted.size() - 2);
  for (const char c : inside) {
    if (c == '\'') out += '\\';
    out += c;
  }
}

}  // namespace

std::string os_text_debug_form(std::string_view bytes) {
  std::string out = "\"";
  std::size_t run_start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto sequence = plv::text::decode_utf8(bytes.substr(i));
    if (sequence.status == plv::text::Utf8Status::Valid) {
      i += sequence.length;
      continue;
    }
    append_run(out, bytes.substr(run_start, i - run_start));
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(bytes[i]));
    out += escape;
    ++i;
    run_start = i;
  }
  append_run(out, bytes.substr(run_start));
  out += '"';
  return out;
}

}  // namespace plovane
