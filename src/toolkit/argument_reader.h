#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json/value.h"
#include "platform/mcp/protocol_error.h"
#include "src/toolkit/argument_field.h"

namespace plovane {

namespace detail {

// The position of the field named exactly `name` (bytes compared, nothing folded or trimmed).
[[nodiscard]] std::optional<std::size_t> find_field(std::span<const FieldInfo> fields,
                                                    std::string_view name);

// Each stores one member's value, or gives the reason it cannot: "invalid type: ..., expected
// a string", "invalid type: ..., expected u32" or "invalid value: ..., expected u32". An
// optional member takes null as not given. Accepted texts are moved out of `value`.
[[nodiscard]] std::optional<std::string> store_field(std::string& slot, plv::json::Value& value);
[[nodiscard]] std::optional<std::string> store_field(std::optional<std::string>& slot,
                                                     plv::json::Value& value);
[[nodiscard]] std::optional<std::string> store_field(std::uint32_t& slot,
                                                     const plv::json::Value& value);
[[nodiscard]] std::optional<std::string> store_field(std::optional<std::uint32_t>& slot,
                                                     const plv::json::Value& value);

// The first required field (declaration order) that got no value, as "missing field `{}`".
[[nodiscard]] std::optional<std::string> first_missing(std::span<const FieldInfo> fields,
                                                       std::span<const bool> given);

// -32602 "failed to deserialize parameters: " followed by the reason.
[[nodiscard]] plv::mcp::ProtocolError argument_error(std::string_view reason);

template <ArgumentType T, std::size_t... I>
std::optional<std::string> store_at(T& record, std::size_t index, plv::json::Value& value,
                                    std::index_sequence<I...>) {
  [[maybe_unused]] static constexpr auto FIELDS = T::fields();
  std::optional<std::string> reason;
  ((I == index ? (void)(reason = store_field(record.*(std::get<I>(FIELDS).member), value))
               : (void)0),
   ...);
  return reason;
}

}  // namespace detail

// Reads a tool's arguments into T, member by member in the object's order: unknown names are
// skipped unexamined, the first value that cannot be read ends the reading, and only then are
// the required fields checked for presence. Absent arguments read as an empty object.
template <ArgumentType T>
[[nodiscard]] std::expected<T, plv::mcp::ProtocolError> read_arguments(
    std::optional<plv::json::Object> arguments) {
  static constexpr auto FIELDS = field_infos<T>();
  T record{};
  std::array<bool, FIELDS.size()> given{};
  if (arguments) {
    for (auto& [name, value] : *arguments) {
      const auto index = detail::find_field(FIELDS, name);
      if (!index) continue;
      auto reason =
          detail::store_at(record, *index, value, std::make_index_sequence<FIELDS.size()>{});
      if (reason) return std::unexpected(detail::argument_error(*reason));
      given[*index] = !value.is_null();
    }
  }
  auto missing = detail::first_missing(FIELDS, given);
  if (missing) return std::unexpected(detail::argument_error(*missing));
  return record;
}

}  // namespace plovane
