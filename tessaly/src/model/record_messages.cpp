/*
 * Builds the record-level error texts in one wording and attaches their positions: the reader's
 * current place for text reads, none for parsed values. integer_of narrows a JSON number, held as
 * unsigned or negative, to a signed 64-bit integer.
 */
#include "tessaly/src/model/record_messages.h"

#include <limits>
#include <optional>
#include <utility>

#include "platform/json/describe.h"

namespace tessaly::model::detail {

namespace {

// The int64 maximum widened to uint64, so the range checks below compare two unsigned values.
constexpr auto I64_MAX = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// For example, found "a boolean" with expected "i64" gives "invalid type: a boolean, expected
// i64".
std::string invalid_type_text(std::string_view found, std::string_view expected) {
  std::string text = "invalid type: ";
  text += found;
  text += ", expected ";
  text += expected;
  return text;
}

// For 18446744073709551615 this gives "invalid value: integer `18446744073709551615`, expected
// i64".
std::string integer_too_large(std::uint64_t value) {
  return "invalid value: integer `" + std::to_string(value) + "`, expected " +
         std::string(EXPECTED_INTEGER);
}

}  // namespace

plv::json::ReadError invalid_type_here(plv::json::Reader& reader, std::string_view expected) {
  auto found = reader.describe_unexpected();
  // When describing the unexpected value fails, that error is returned in place of the type error.
  if (!found) return std::move(found).error();
  return reader.error_here(invalid_type_text(*found, expected));
}

plv::json::ReadError invalid_type(const plv::json::Value& value, std::string_view expected) {
  return positionless(invalid_type_text(plv::json::describe(value), expected));
}

plv::json::ReadError error_at_close(plv::json::Reader& reader, char closing, std::string message) {
  reader.skip_whitespace();
  // The result is ignored on purpose. When the closing byte is not next, the error is placed just
  // after the white space.
  reader.try_consume(closing);
  return reader.error_here(std::move(message));
}

std::expected<std::int64_t, std::string> integer_of(const plv::json::Number& number) {
  switch (number.kind) {
    case plv::json::Kind::Unsigned:
      // 9223372036854775808 is over I64_MAX and is rejected, while 9223372036854775807 passes and
      // is cast unchanged.
      if (number.unsigned_value > I64_MAX)
        return std::unexpected(integer_too_large(number.unsigned_value));
      return static_cast<std::int64_t>(number.unsigned_value);
    // Negative numbers are returned as stored, with no range check.
    case plv::json::Kind::Negative: return number.negative_value;
    default:
      // Any other kind becomes an invalid-type message expecting i64.
      return std::unexpected(invalid_type_text(plv::json::describe(number), EXPECTED_INTEGER));
  }
}

// The same rules as the Number overload, applied to a parsed value.
std::expected<std::int64_t, std::string> integer_of(const plv::json::Value& value) {
  switch (value.kind()) {
    case plv::json::Kind::Unsigned:
      if (value.as_unsigned() > I64_MAX)
        return std::unexpected(integer_too_large(value.as_unsigned()));
      return static_cast<std::int64_t>(value.as_unsigned());
    case plv::json::Kind::Negative: return value.as_negative();
    default:
      return std::unexpected(invalid_type_text(plv::json::describe(value), EXPECTED_INTEGER));
  }
}

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::string duplicate_field(std::string_view name) {
  return "duplicate field `" + std::string(name) + "`";
}

std::string invalid_length(std::size_t count, std::string_view expected) {
  return "invalid length " + std::to_string(count) + ", expected " + std::string(expected);
}

std::string length_text(std::string_view record_name, std::size_t field_count) {
  // For example, ("struct Project", 6) gives "struct Project with 6 elements", which
  // invalid_length(3, ...) turns into "invalid length 3, expected struct Project with 6 elements".
  return std::string(record_name) + " with " + std::to_string(field_count) + " elements";
}

plv::json::ReadError positionless(std::string message) {
  // The position is nullopt because a parsed value has no reader position to report.
  return plv::json::ReadError{std::move(message), std::nullopt};
}

}  // namespace tessaly::model::detail
