#pragma once

// A record's description: one row per field (JSON key, member, what a missing key and a null
// give, when the writer writes it), and the compile-time views of it that the readers use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/reader.h"
#include "platform/json/value.h"

namespace tessaly::model::detail {

// What a record gets when a field's key is not in the object (or its element not in the
// array): a failure naming the key, or the member's default value.
enum class Missing : std::uint8_t { Required, Default };

// What a JSON null gives: an "invalid type" failure, or the member's default value (the empty
// text, false, 0, an empty list, absent, JSON null).
enum class Null : std::uint8_t { Fails, Default };

// When the writer writes a member: always (an absent optional as null), only when the optional
// holds a value, or only when the list has elements.
enum class Write : std::uint8_t { Always, UnlessAbsent, UnlessEmpty };

template <class R, class M>
struct Field {
  std::string_view name;  // the tracker's JSON key
  M R::*member;
  Missing missing;
  Null null;
  Write write;
};

template <class R, class M>
[[nodiscard]] constexpr Field<R, M> field(std::string_view name, M R::*member, Missing missing,
                                          Null null, Write write = Write::Always) {
  return {name, member, missing, null, write};
}

// Specialised for each record in its source file:
//   static constexpr std::string_view NAME = "struct Sprint";   // the expected-type text
//   static constexpr auto FIELDS = std::tuple{field(...), ...}; // in declaration order
template <class R>
struct RecordTable;

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
inline constexpr bool is_list = false;
template <class T>
inline constexpr bool is_list<std::vector<T>> = true;

template <class R>
inline constexpr std::size_t FIELD_COUNT = std::tuple_size_v<decltype(RecordTable<R>::FIELDS)>;

template <class R>
inline constexpr auto FIELD_NAMES = std::apply(
    [](const auto&... fields) {
      return std::array<std::string_view, sizeof...(fields)>{fields.name...};
    },
    RecordTable<R>::FIELDS);

template <class R>
inline constexpr auto FIELD_REQUIRED = std::apply(
    [](const auto&... fields) {
      return std::array<bool, sizeof...(fields)>{(fields.missing == Missing::Required)...};
    },
    RecordTable<R>::FIELDS);

// A table that contradicts its member types is a build error, not a surprise at run time.
template <class R, class M>
constexpr bool field_is_sound(const Field<R, M>& field) {
  // An optional, or a kept JSON value, is how the tracker's null is held.
  if constexpr (is_optional<M> || std::is_same_v<M, plv::json::Value>) {
    if (field.null != Null::Default) return false;
  }
  if (field.write == Write::UnlessAbsent && !is_optional<M>) return false;
  if (field.write == Write::UnlessEmpty && !is_list<M>) return false;
  return !field.name.empty();
}

template <class R>
constexpr bool table_is_sound() {
  const bool fields_sound =
      std::apply([](const auto&... fields) { return (field_is_sound(fields) && ...); },
                 RecordTable<R>::FIELDS);
  if (!fields_sound) return false;
  const auto& names = FIELD_NAMES<R>;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      if (names[i] == names[j]) return false;
    }
  }
  return FIELD_COUNT<R> > 0 && !RecordTable<R>::NAME.empty();
}

// The field a key names, compared byte for byte, or nullopt.
template <class R>
[[nodiscard]] std::optional<std::size_t> match_field(std::string_view key) {
  const auto& names = FIELD_NAMES<R>;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) return i;
  }
  return std::nullopt;
}

// Reads the field at a run-time position into its member: one branch per field of the table.
// read_member is the text or value overload (text_record_reader.h, value_record_reader.h),
// found when this is instantiated.
template <class R, class Source, std::size_t... I>
[[nodiscard]] plv::json::Result<void> read_field_at(Source& source, R& record, std::size_t index,
                                                    std::index_sequence<I...>) {
  constexpr const auto& fields = RecordTable<R>::FIELDS;
  plv::json::Result<void> result;
  static_cast<void>(
      ((index == I ? (result = read_member(source, record.*(std::get<I>(fields).member),
                                           std::get<I>(fields).null),
                      true)
                   : false) ||
       ...));
  return result;
}

template <class R, class Source>
[[nodiscard]] plv::json::Result<void> read_field_at(Source& source, R& record, std::size_t index) {
  return read_field_at(source, record, index, std::make_index_sequence<FIELD_COUNT<R>>{});
}

// The first required field, in declaration order, that was not given.
template <class R>
[[nodiscard]] std::optional<std::size_t> first_missing(
    const std::array<bool, FIELD_COUNT<R>>& given) {
  for (std::size_t i = 0; i < FIELD_COUNT<R>; ++i) {
    if (FIELD_REQUIRED<R>[i] && !given[i]) return i;
  }
  return std::nullopt;
}

// Whether an array form of `count` elements leaves out a required field.
template <class R>
[[nodiscard]] bool array_too_short(std::size_t count) {
  for (std::size_t i = count; i < FIELD_COUNT<R>; ++i) {
    if (FIELD_REQUIRED<R>[i]) return true;
  }
  return false;
}

}  // namespace tessaly::model::detail
