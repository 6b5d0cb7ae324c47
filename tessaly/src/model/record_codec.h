/*
 * Defines each Codec<R> member by handing it to the text reader, the value reader or the writer.
 * The overloads without a budget make a fresh EntryBudget on every call, so separate calls never
 * share a limit. A list read without a budget also leaves asked at UNASKED.
 */
#pragma once

// The machinery behind Codec<R>: readers and writers generated from a record's field table.
// Included only by the model's own source files; each of them specialises RecordTable for its
// records and then instantiates Codec for them.

#include <vector>

#include "platform/json/reader.h"
#include "platform/json/value.h"
#include "platform/json/writer.h"
#include "tessaly/src/model/field_table.h"
#include "tessaly/src/model/record_io.h"
#include "tessaly/src/model/record_messages.h"
#include "tessaly/src/model/record_writer.h"
#include "tessaly/src/model/text_record_reader.h"
#include "tessaly/src/model/value_record_reader.h"

namespace tessaly::model {

template <class R>
plv::json::Result<R> Codec<R>::read(plv::json::Reader& reader) {
  EntryBudget budget;
  return read(reader, budget);
}

template <class R>
plv::json::Result<R> Codec<R>::read(plv::json::Reader& reader, EntryBudget& budget) {
  // The budget-less text read reaches this overload too. Explicit instantiation compiles every
  // member, so a contradicting table fails the build in the record's source file.
  static_assert(detail::table_is_sound<R>(), "the field table contradicts its member types");
  detail::TextInput input{reader, budget};
  return detail::read_text_record<R>(input);
}

template <class R>
plv::json::Result<R> Codec<R>::read(const plv::json::Value& value) {
  // Takes no budget: the value is already parsed, and positions are unavailable.
  return detail::read_value_record<R>(value);
}

template <class R>
plv::json::Result<std::vector<R>> Codec<R>::read_list(plv::json::Reader& reader) {
  EntryBudget budget;
  return read_list(reader, budget);
}

template <class R>
plv::json::Result<std::vector<R>> Codec<R>::read_list(plv::json::Reader& reader,
                                                      EntryBudget& budget, std::size_t asked) {
  detail::TextInput input{reader, budget};
  return detail::read_text_list<R>(input, asked);
}

template <class R>
plv::json::Result<std::vector<R>> Codec<R>::read_list(const plv::json::Value& value) {
  // This is the list form of the value path, so it also takes no budget and reports no positions.
  return detail::read_value_list<R>(value);
}

template <class R>
void Codec<R>::write(plv::json::Writer& writer, const R& record) {
  // Fields follow the tuple's order, and each write rule is checked before its key is written.
  detail::write_object(writer, record);
}

template <class R>
void Codec<R>::write_list(plv::json::Writer& writer, const std::vector<R>& records) {
  // write_records reserves room for the rest after the first record only when the list is the
  // writer's top level. A list nested inside a record grows its buffer normally.
  detail::write_records(writer, records);
}

}  // namespace tessaly::model
