/*
 * Reads single JSON argument values into typed record members and builds the errors of argument
 * reading. Each store_field overload hands the value to read_text or read_u32 and returns a reason
 * text instead of failing loudly. read_arguments in the header finds a field with find_field,
 * stores through store_field, checks presence with first_missing after the loop, and wraps any
 * reason with argument_error.
 */
#include "src/toolkit/argument_reader.h"

#include <limits>

#include "platform/json/describe.h"

namespace plovane::detail {

namespace {

namespace json = plv::json;

// argument_error puts this before every reason, so each reading failure the peer sees starts with
// it.
constexpr std::string_view REASON_PREFIX = "failed to deserialize parameters: ";

std::string invalid_type(const json::Value& value, std::string_view expected) {
  // The value's own text comes from json::describe; the two builders differ only in the leading
  // words.
  return "invalid type: " + json::describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const json::Value& value, std::string_view expected) {
  return "invalid value: " + json::describe(value) + ", expected " + std::string(expected);
}

// On success the string is moved out of `value`, leaving it moved-from; on a wrong type `slot` is
// not touched.
std::optional<std::string> read_text(std::string& slot, json::Value& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  slot = std::move(value.as_string());
  return std::nullopt;
}

// Integers out of range are a wrong value; every other kind, floats included even when whole,
// is a wrong type.
std::optional<std::string> read_u32(std::uint32_t& slot, const json::Value& value) {
  switch (value.kind()) {
    case json::Kind::Unsigned:
      // Example: 4294967295 is stored as is, while 4294967296 is larger than the u32 maximum and
      // is reported as a wrong value.
      if (value.as_unsigned() > std::numeric_limits<std::uint32_t>::max()) {
        return invalid_value(value, "u32");
      }
      slot = static_cast<std::uint32_t>(value.as_unsigned());
      return std::nullopt;
    // A negative integer is a whole number of the wrong range, so it is a wrong value rather than
    // a wrong type.
    case json::Kind::Negative: return invalid_value(value, "u32");
    default: return invalid_type(value, "u32");
  }
}

}  // namespace

// A linear scan in declaration order, so if two fields shared a name the first would always be
// found.
std::optional<std::size_t> find_field(std::span<const FieldInfo> fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return i;
  }
  return std::nullopt;
}

std::optional<std::string> store_field(std::string& slot, json::Value& value) {
  return read_text(slot, value);
}

std::optional<std::string> store_field(std::optional<std::string>& slot, json::Value& value) {
  // Null clears the member instead of failing; read_arguments also marks a null value as not
  // given.
  if (value.is_null()) {
    slot.reset();
    return std::nullopt;
  }
  // Reading into a local keeps the member's earlier value when the read fails.
  std::string text;
  auto reason = read_text(text, value);
  if (reason) return reason;
  slot = std::move(text);
  return std::nullopt;
}

std::optional<std::string> store_field(std::uint32_t& slot, const json::Value& value) {
  return read_u32(slot, value);
}

std::optional<std::string> store_field(std::optional<std::uint32_t>& slot,
                                       const json::Value& value) {
  if (value.is_null()) {
    slot.reset();
    return std::nullopt;
  }
  std::uint32_t number = 0;
  auto reason = read_u32(number, value);
  if (reason) return reason;
  slot = number;
  return std::nullopt;
}

std::optional<std::string> first_missing(std::span<const FieldInfo> fields,
                                         std::span<const bool> given) {
  // `given` is indexed in step with `fields` and must be at least as long. Example: with required
  // fields a and b and neither given, the reason names a.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !given[i])
      return "missing field `" + std::string(fields[i].name) + "`";
  }
  return std::nullopt;
}

// INVALID_PARAMS is the -32602 the header names.
plv::mcp::ProtocolError argument_error(std::string_view reason) {
  return {plv::mcp::ProtocolError::INVALID_PARAMS,
          std::string(REASON_PREFIX) + std::string(reason)};
}

}  // namespace plovane::detail
