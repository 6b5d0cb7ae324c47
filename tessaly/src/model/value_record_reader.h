#pragma once

// Records read from a value the JSON reader already parsed: the rules of the text reader,
// without positions; repeated keys were merged by the parser.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/value.h"
#include "tessaly/src/model/field_table.h"
#include "tessaly/src/model/record_io.h"
#include "tessaly/src/model/record_messages.h"

namespace tessaly::model::detail {

template <class M>
[[nodiscard]] plv::json::Result<void> read_member(const plv::json::Value& value, M& out,
                                                  Null null) {
  using plv::json::Kind;
  if constexpr (std::is_same_v<M, plv::json::Value>) {
    out = value;
    return {};
  } else if constexpr (is_optional<M>) {
    if (value.is_null()) {
      out.reset();
      return {};
    }
    typename M::value_type inner{};
    auto read = read_member(value, inner, Null::Fails);
    if (!read) return read;
    out = std::move(inner);
    return {};
  } else {
    if (value.is_null() && null == Null::Default) {
      out = M{};
      return {};
    }
    if constexpr (std::is_same_v<M, std::string>) {
      if (!value.is_string()) return std::unexpected(invalid_type(value, EXPECTED_TEXT));
      out = value.as_string();
    } else if constexpr (std::is_same_v<M, std::int64_t>) {
      auto integer = integer_of(value);
      if (!integer) return std::unexpected(positionless(std::move(integer).error()));
      out = *integer;
    } else if constexpr (std::is_same_v<M, bool>) {
      if (value.kind() != Kind::Bool) return std::unexpected(invalid_type(value, EXPECTED_BOOLEAN));
      out = value.as_bool();
    } else if constexpr (is_list<M>) {
      auto list = Codec<typename M::value_type>::read_list(value);
      if (!list) return std::unexpected(std::move(list).error());
      out = std::move(*list);
    } else {
      static_assert(Record<M>, "a field is text, i64, bool, a JSON value, a record or a list");
      auto record = Codec<M>::read(value);
      if (!record) return std::unexpected(std::move(record).error());
      out = std::move(*record);
    }
    return {};
  }
}

template <class R>
[[nodiscard]] plv::json::Result<R> read_value_record(const plv::json::Value& value) {
  R record{};
  if (value.is_object()) {
    std::array<bool, FIELD_COUNT<R>> given{};
    for (const auto& [key, member] : value.as_object()) {
      const auto index = match_field<R>(key);
      if (!index) continue;
      given[*index] = true;
      auto read = read_field_at(member, record, *index);
      if (!read) return std::unexpected(std::move(read).error());
    }
    if (const auto missing = first_missing<R>(given)) {
      return std::unexpected(positionless(missing_field(FIELD_NAMES<R>[*missing])));
    }
    return record;
  }
  if (value.is_array()) {
    const plv::json::Array& elements = value.as_array();
    const std::size_t count = elements.size();
    for (std::size_t i = 0; i < count && i < FIELD_COUNT<R>; ++i) {
      auto read = read_field_at(elements[i], record, i);
      if (!read) return std::unexpected(std::move(read).error());
    }
    if (array_too_short<R>(count)) {
      return std::unexpected(
          positionless(invalid_length(count, length_text(RecordTable<R>::NAME, FIELD_COUNT<R>))));
    }
    if (count > FIELD_COUNT<R>) {
      return std::unexpected(positionless(invalid_length(count, EXPECTED_FEWER)));
    }
    return record;
  }
  return std::unexpected(invalid_type(value, RecordTable<R>::NAME));
}

template <class R>
[[nodiscard]] plv::json::Result<std::vector<R>> read_value_list(const plv::json::Value& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, EXPECTED_LIST));
  const plv::json::Array& elements = value.as_array();
  std::vector<R> records{};
  records.reserve(elements.size());
  for (const auto& element : elements) {
    auto record = read_value_record<R>(element);
    if (!record) return std::unexpected(std::move(record).error());
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace tessaly::model::detail
