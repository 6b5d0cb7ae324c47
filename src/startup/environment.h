#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plovane {

// How start-up sees its environment: a variable is unset, or holds bytes that need not be UTF-8.
using VariableLookup = std::function<std::optional<std::string>(const char* name)>;

// The process's own environment.
[[nodiscard]] VariableLookup process_environment();

// Why a variable cannot be read as text; to_string() is the cause shown in a start-up error.
struct VariableError {
  static constexpr std::string_view NOT_FOUND = "environment variable not found";
  // Followed by ": " and the value's debugging form (os_text_debug_form) in to_string().
  static constexpr std::string_view NOT_UNICODE = "environment variable was not valid unicode";

  bool present = false;  // false: unset; true: set but not UTF-8
  std::string value;     // the bytes, when present

  [[nodiscard]] std::string to_string() const;
};

// The variable's value when it is set and valid UTF-8.
[[nodiscard]] std::expected<std::string, VariableError> read_text_variable(
    const VariableLookup& environment, const char* name);

// Bytes that may not be UTF-8, in double quotes: each well-formed run in the quoted form of a
// text (with an apostrophe also escaped, as \'), each byte outside such a run as \x and two
// upper-case hex digits, e.g. "a\xFFb".
[[nodiscard]] std::string os_text_debug_form(std::string_view bytes);

}  // namespace plovane
