#pragma once

// Records read straight from JSON text on the cursor, in one pass and without a tree; only
// the members kept as JSON values are built as values, under the read's entry budget.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/reader.h"
#include "platform/json/value.h"
#include "tessaly/src/model/entry_budget.h"
#include "tessaly/src/model/field_table.h"
#include "tessaly/src/model/record_io.h"
#include "tessaly/src/model/record_messages.h"

namespace tessaly::model::detail {

// The text being read and the budget its list entries come out of.
struct TextInput {
  plv::json::Reader& reader;
  EntryBudget& budget;
};

template <class M>
[[nodiscard]] plv::json::Result<void> read_member(TextInput& input, M& out, Null null) {
  using plv::json::Kind;
  plv::json::Reader& reader = input.reader;
  if constexpr (std::is_same_v<M, plv::json::Value>) {
    // Kept whole; its arrays and objects count toward the nesting limit, and each element and
    // member it holds is an entry of the read's budget.
    auto value = reader.read_value(input.budget);
    if (!value) return std::unexpected(std::move(value).error());
    out = std::move(*value);
    return {};
  } else if constexpr (is_optional<M>) {
    auto kind = reader.peek();
    if (!kind) return std::unexpected(std::move(kind).error());
    if (*kind == Kind::Null) {
      auto consumed = reader.read_null();
      if (!consumed) return std::unexpected(std::move(consumed).error());
      out.reset();
      return {};
    }
    typename M::value_type inner{};
    auto read = read_member(input, inner, Null::Fails);
    if (!read) return read;
    out = std::move(inner);
    return {};
  } else {
    auto kind = reader.peek();
    if (!kind) return std::unexpected(std::move(kind).error());
    if (*kind == Kind::Null && null == Null::Default) {
      auto consumed = reader.read_null();
      if (!consumed) return std::unexpected(std::move(consumed).error());
      out = M{};
      return {};
    }
    if constexpr (std::is_same_v<M, std::string>) {
      if (*kind != Kind::String) return std::unexpected(invalid_type_here(reader, EXPECTED_TEXT));
      auto text = reader.read_string();
      if (!text) return std::unexpected(std::move(text).error());
      out = std::move(*text);
    } else if constexpr (std::is_same_v<M, std::int64_t>) {
      if (*kind != Kind::Unsigned && *kind != Kind::Negative) {
        return std::unexpected(invalid_type_here(reader, EXPECTED_INTEGER));
      }
      auto number = reader.read_number();
      if (!number) return std::unexpected(std::move(number).error());
      auto integer = integer_of(*number);
      if (!integer) return std::unexpected(reader.error_here(std::move(integer).error()));
      out = *integer;
    } else if constexpr (std::is_same_v<M, bool>) {
      if (*kind != Kind::Bool) return std::unexpected(invalid_type_here(reader, EXPECTED_BOOLEAN));
      auto flag = reader.read_bool();
      if (!flag) return std::unexpected(std::move(flag).error());
      out = *flag;
    } else if constexpr (is_list<M>) {
      auto list = Codec<typename M::value_type>::read_list(reader, input.budget);
      if (!list) return std::unexpected(std::move(list).error());
      out = std::move(*list);
    } else {
      static_assert(Record<M>, "a field is text, i64, bool, a JSON value, a record or a list");
      auto record = Codec<M>::read(reader, input.budget);
      if (!record) return std::unexpected(std::move(record).error());
      out = std::move(*record);
    }
    return {};
  }
}

template <class R>
[[nodiscard]] plv::json::Result<R> read_object_form(TextInput& input) {
  plv::json::Reader& reader = input.reader;
  auto opened = reader.begin_object();
  if (!opened) return std::unexpected(std::move(opened).error());
  R record{};
  std::array<bool, FIELD_COUNT<R>> given{};
  for (;;) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const auto index = match_field<R>(**key);
    if (!index) {
      // Whatever the tracker adds is passed over unstored, at any depth.
      auto skipped = reader.skip_value();
      if (!skipped) return std::unexpected(std::move(skipped).error());
      continue;
    }
    if (given[*index]) return std::unexpected(error_at_close(reader, '}', duplicate_field(**key)));
    given[*index] = true;
    auto read = read_field_at(input, record, *index);
    if (!read) return std::unexpected(std::move(read).error());
  }
  auto closed = reader.end_object();
  if (!closed) return std::unexpected(std::move(closed).error());
  if (const auto missing = first_missing<R>(given)) {
    return std::unexpected(reader.error_here(missing_field(FIELD_NAMES<R>[*missing])));
  }
  return record;
}

template <class R>
[[nodiscard]] plv::json::Result<R> read_array_form(TextInput& input) {
  plv::json::Reader& reader = input.reader;
  auto opened = reader.begin_array();
  if (!opened) return std::unexpected(std::move(opened).error());
  R record{};
  std::size_t count = 0;
  while (count < FIELD_COUNT<R>) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto read = read_field_at(input, record, count);
    if (!read) return std::unexpected(std::move(read).error());
    ++count;
  }
  // With every field read, an element still to come is "trailing characters".
  auto closed = reader.end_array();
  if (!closed) return std::unexpected(std::move(closed).error());
  if (array_too_short<R>(count)) {
    return std::unexpected(reader.error_here(
        invalid_length(count, length_text(RecordTable<R>::NAME, FIELD_COUNT<R>))));
  }
  return record;
}

template <class R>
[[nodiscard]] plv::json::Result<R> read_text_record(TextInput& input) {
  auto kind = input.reader.peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind == plv::json::Kind::Object) return read_object_form<R>(input);
  if (*kind == plv::json::Kind::Array) return read_array_form<R>(input);
  return std::unexpected(invalid_type_here(input.reader, RecordTable<R>::NAME));
}

// The checks before each element of a list: the top level's count against what was asked,
// then the read's budget (its entries, and the bytes of the entry to be kept), so that reading
// stops at the first entry past any bound.
[[nodiscard]] inline plv::json::Result<void> admit_entry(TextInput& input, std::size_t& count,
                                                         std::size_t asked,
                                                         std::size_t entry_bytes) {
  if (count == asked) return std::unexpected(more_than_asked(input.reader, asked));
  ++count;
  auto taken = input.budget.take(input.reader);
  if (!taken) return taken;
  return input.budget.keep(input.reader, entry_bytes);
}

// A list that makes up the whole text is made of entries much alike: once its first entry is
// read, room is made for as many as the rest of the text holds at that entry's size, and an
// eighth more, within what was asked and what the budget leaves. A long list is then stored
// once instead of grown by doubling, each larger copy landing above the last in the heap (20,000
// users: 7.7 MB of heap for 2.7 MB of records). A nested list has no text of its own to go by.
template <class Entry>
void reserve_like_first(std::vector<Entry>& entries, const TextInput& input,
                        std::size_t first_entry_at, std::size_t asked) {
  const plv::json::Reader& reader = input.reader;
  if (reader.depth() != 1 || entries.size() != 1) return;
  const std::size_t first_bytes = reader.offset() - first_entry_at + 1;  // with its ','
  std::size_t more = (reader.size() - reader.offset()) / first_bytes;
  more = std::min({more + more / 8, asked - 1, input.budget.left()});
  entries.reserve(1 + more);
}

// The elements of the array at the reader, each admitted as one entry of the read (at most
// `asked` of them, within its budget) before `read_entry` reads it.
template <class Entry, class ReadEntry>
[[nodiscard]] plv::json::Result<std::vector<Entry>> read_admitted_elements(TextInput& input,
                                                                           std::size_t asked,
                                                                           ReadEntry read_entry) {
  plv::json::Reader& reader = input.reader;
  auto opened = reader.begin_array();
  if (!opened) return std::unexpected(std::move(opened).error());
  std::vector<Entry> entries{};
  std::size_t count = 0;
  for (;;) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto admitted = admit_entry(input, count, asked, sizeof(Entry));
    if (!admitted) return std::unexpected(std::move(admitted).error());
    const std::size_t entry_at = reader.offset();
    auto entry = read_entry();
    if (!entry) return std::unexpected(std::move(entry).error());
    entries.push_back(std::move(*entry));
    reserve_like_first(entries, input, entry_at, asked);
  }
  auto closed = reader.end_array();
  if (!closed) return std::unexpected(std::move(closed).error());
  return entries;
}

template <class R>
[[nodiscard]] plv::json::Result<std::vector<R>> read_text_list(TextInput& input,
                                                               std::size_t asked) {
  plv::json::Reader& reader = input.reader;
  auto kind = reader.peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != plv::json::Kind::Array) {
    return std::unexpected(invalid_type_here(reader, EXPECTED_LIST));
  }
  return read_admitted_elements<R>(input, asked, [&] { return read_text_record<R>(input); });
}

// An optional record: the JSON null gives absent, anything else must be the record.
template <class R>
[[nodiscard]] plv::json::Result<std::optional<R>> read_optional(TextInput& input) {
  std::optional<R> record{};
  auto read = read_member(input, record, Null::Default);
  if (!read) return std::unexpected(std::move(read).error());
  return record;
}

// A list that the JSON null leaves empty.
template <class R>
[[nodiscard]] plv::json::Result<std::vector<R>> read_list_or_null(TextInput& input) {
  std::vector<R> records{};
  auto read = read_member(input, records, Null::Default);
  if (!read) return std::unexpected(std::move(read).error());
  return records;
}

}  // namespace tessaly::model::detail
