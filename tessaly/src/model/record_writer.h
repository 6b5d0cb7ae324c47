#pragma once

// Records written as pretty (or compact) JSON through the streaming writer, keys in
// declaration order, with the omissions the table names.

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/json/value.h"
#include "platform/json/writer.h"
#include "tessaly/src/model/field_table.h"
#include "tessaly/src/model/record_io.h"

namespace tessaly::model::detail {

template <class M>
void write_member(plv::json::Writer& writer, const M& member) {
  if constexpr (std::is_same_v<M, plv::json::Value>) {
    writer.value(member);
  } else if constexpr (is_optional<M>) {
    if (member) {
      write_member(writer, *member);
    } else {
      writer.null();
    }
  } else if constexpr (std::is_same_v<M, std::string>) {
    writer.string(member);
  } else if constexpr (std::is_same_v<M, std::int64_t>) {
    writer.integer(member);
  } else if constexpr (std::is_same_v<M, bool>) {
    writer.boolean(member);
  } else if constexpr (is_list<M>) {
    Codec<typename M::value_type>::write_list(writer, member);
  } else {
    Codec<M>::write(writer, member);
  }
}

template <class R, class M>
void write_field(plv::json::Writer& writer, const R& record, const Field<R, M>& field) {
  const M& member = record.*(field.member);
  if constexpr (is_optional<M>) {
    if (field.write == Write::UnlessAbsent && !member) return;
  }
  if constexpr (is_list<M>) {
    if (field.write == Write::UnlessEmpty && member.empty()) return;
  }
  writer.key(field.name);
  write_member(writer, member);
}

template <class R>
void write_object(plv::json::Writer& writer, const R& record) {
  writer.begin_object();
  std::apply([&](const auto&... fields) { (write_field(writer, record, fields), ...); },
             RecordTable<R>::FIELDS);
  writer.end_object();
}

// Room past a list's text for what is written around it (the response line it goes into).
inline constexpr std::size_t ROOM_AROUND_LIST = 256;

// The records of a list, each as an object. A list that makes up the whole text is made of
// records much alike: once the first is written, the text is given room for the rest at that
// record's size, and an eighth more, so that a long text is written into one buffer instead of
// grown by doubling (the 3.5 MB text of 20,000 users took 6 MB of heap while its buffer grew).
template <class R>
void write_records(plv::json::Writer& writer, const std::vector<R>& records) {
  const bool whole_text = writer.depth() == 0;
  writer.begin_array();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t record_at = writer.size();
    write_object(writer, records[i]);
    if (i == 0 && whole_text) {
      const std::size_t more = (writer.size() - record_at + 1) * (records.size() - 1);
      writer.reserve_more(more + more / 8 + ROOM_AROUND_LIST);
    }
  }
  writer.end_array();
}

}  // namespace tessaly::model::detail
