#pragma once

// The texts of the record-level read errors, and the helpers that place them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/json/error.h"
#include "platform/json/reader.h"
#include "platform/json/value.h"

namespace tessaly::model::detail {

// "invalid type: {found}, expected {expected}" about the value at the reader: a scalar is
// consumed first, so the position is after it; an array or object stays unread.
[[nodiscard]] plv::json::ReadError invalid_type_here(plv::json::Reader& reader,
                                                     std::string_view expected);
[[nodiscard]] plv::json::ReadError invalid_type(const plv::json::Value& value,
                                                std::string_view expected);
// The record-level errors of an object or array are placed where its closing step would have
// left the reader: after white space and the closing byte, when that byte comes next.
[[nodiscard]] plv::json::ReadError error_at_close(plv::json::Reader& reader, char closing,
                                                  std::string message);
// A number as a signed 64-bit integer, or the message that rejects it.
[[nodiscard]] std::expected<std::int64_t, std::string> integer_of(const plv::json::Number& number);
[[nodiscard]] std::expected<std::int64_t, std::string> integer_of(const plv::json::Value& value);
[[nodiscard]] std::string missing_field(std::string_view name);
[[nodiscard]] std::string duplicate_field(std::string_view name);
[[nodiscard]] std::string invalid_length(std::size_t count, std::string_view expected);
[[nodiscard]] std::string length_text(std::string_view record_name, std::size_t field_count);
[[nodiscard]] plv::json::ReadError positionless(std::string message);

inline constexpr std::string_view EXPECTED_TEXT = "a string";
inline constexpr std::string_view EXPECTED_INTEGER = "i64";
inline constexpr std::string_view EXPECTED_BOOLEAN = "a boolean";
inline constexpr std::string_view EXPECTED_LIST = "a sequence";
inline constexpr std::string_view EXPECTED_FEWER = "fewer elements in array";

}  // namespace tessaly::model::detail
