// Reads the input as one JSON text. What reads must hold only UTF-8 texts and survive both
// writers unchanged; what fails must fail with one of the reader's syntax messages at a position
// inside the input, and the validating skip must agree with the tree reader about where and why
// the text is broken.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/check.h"
#include "fuzz/support/entry_point.h"
#include "fuzz/support/identical.h"
#include "fuzz/support/utf8_model.h"
#include "platform/json/describe.h"
#include "platform/json/read_as.h"
#include "platform/json/reader.h"
#include "platform/json/writer.h"

namespace {

using plv::fuzz::fail;
using plv::fuzz::require;
namespace json = plv::json;

constexpr std::string_view RECURSION_LIMIT = "recursion limit exceeded";

constexpr std::array<std::string_view, 20> SYNTAX_MESSAGES = {
    "EOF while parsing a value",
    "EOF while parsing a list",
    "EOF while parsing an object",
    "EOF while parsing a string",
    "expected value",
    "expected ident",
    "expected `:`",
    "expected `,` or `]`",
    "expected `,` or `}`",
    "key must be a string",
    "trailing comma",
    "trailing characters",
    "invalid number",
    "number out of range",
    "invalid escape",
    "unexpected end of hex escape",
    "invalid unicode code point",
    "lone leading surrogate in hex escape",
    "control character (\\u0000-\\u001F) found while parsing a string",
    RECURSION_LIMIT,
};

bool is_syntax_message(std::string_view message) {
  return std::find(SYNTAX_MESSAGES.begin(), SYNTAX_MESSAGES.end(), message) !=
         SYNTAX_MESSAGES.end();
}

// The same text through the reader's validating skip, which has no nesting limit and does not
// convert numbers.
json::Result<void> skip_whole(std::string_view text) {
  json::Reader reader(text);
  auto skipped = reader.skip_value();
  if (!skipped) return skipped;
  return reader.finish();
}

void check_written(const json::Value& value, const std::string& written, std::string_view style) {
  auto again = json::parse(written);
  if (!again.has_value()) fail(std::string(style) + " output does not read back: " + written);
  if (!plv::fuzz::identical(*again, value)) fail(std::string(style) + " output reads back changed");
}

// Every text the reader hands out is well-formed UTF-8, and its quoted form (used in the
// "invalid type" messages) is too.
void check_texts(const json::Value& value) {
  const auto check_text = [](const std::string& text) {
    require(plv::fuzz::is_valid_utf8(text), "the reader gave a text that is not UTF-8");
    const std::string quoted = json::quoted_form(text);
    if (!(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"' &&
          plv::fuzz::is_valid_utf8(quoted)))
      fail("a quoted form is not a quoted UTF-8 text: " + quoted);
  };
  switch (value.kind()) {
    case json::Kind::String: check_text(value.as_string()); return;
    case json::Kind::Array:
      for (const auto& element : value.as_array()) check_texts(element);
      return;
    case json::Kind::Object:
      for (const auto& [key, member] : value.as_object()) {
        check_text(key);
        check_texts(member);
      }
      return;
    default: return;
  }
}

void check_accepted(std::string_view text, const json::Value& value) {
  check_texts(value);
  const std::string compact = json::to_compact(value);
  require(compact.find('\n') == std::string::npos, "compact output holds a raw line feed");
  check_written(value, compact, "compact");
  require(json::to_compact(*json::parse(compact)) == compact, "compact output is not a fixpoint");

  const std::string pretty = json::to_pretty(value);
  check_written(value, pretty, "pretty");

  // Whatever the tree reader takes, the skip takes too.
  require(skip_whole(text).has_value(), "skip_value refuses a text that parse accepts");

  // A whole body read as a list of any values.
  auto array = json::read_text<json::Array>(text);
  if (value.is_array()) {
    require(array.has_value(), "a JSON array does not read as Array");
    require(plv::fuzz::identical(json::Value(*array), value), "Array reading changed the data");
  } else {
    require(!array.has_value(), "a value that is not an array reads as Array");
    const std::string expected = "invalid type: " + json::describe(value) + ", expected a sequence";
    if (array.error().message != expected)
      fail("Array refusal says \"" + array.error().message + "\", not \"" + expected + "\"");
  }
}

void check_refused(std::string_view text, const json::ReadError& error) {
  if (!is_syntax_message(error.message)) fail("unknown syntax message: " + error.message);
  require(error.position.has_value(), "an error read from text has no position");
  if (!plv::fuzz::lies_within(text, *error.position))
    fail("error position outside the input: " + error.to_string());

  auto skipped = skip_whole(text);
  // The skip has no nesting limit and never converts numbers, so it may read on past either.
  if (error.message == RECURSION_LIMIT || error.message == "number out of range") return;
  if (skipped.has_value())
    fail("skip_value accepts a text that parse refuses: " + error.to_string());
  if (skipped.error().message != error.message || skipped.error().position != error.position)
    fail("skip_value says \"" + skipped.error().to_string() + "\", parse says \"" +
         error.to_string() + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = plv::fuzz::as_text(data, size);
  auto value = json::parse(text);
  if (value) {
    check_accepted(text, *value);
  } else {
    check_refused(text, value.error());
  }
  return 0;
}
