#pragma once

// Records written as pretty (or compact) JSON through the streaming writer, keys in
// declaration order, with the omissions the table names.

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

}  // namespace tessaly::model::detail
