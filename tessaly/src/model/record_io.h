#pragma once

// What every tracker record shares: how it is read from JSON text or from a parsed value, and
// how it is written as pretty JSON. Each record describes its fields once, as a table in its own
// source file; the functions here are generated from that table and compiled there.

#include <string>
#include <utility>
#include <vector>

#include "platform/json/read_as.h"
#include "platform/json/reader.h"
#include "platform/json/value.h"
#include "platform/json/writer.h"
#include "tessaly/src/model/entry_budget.h"

namespace tessaly::model {

// Set to true by each record's header.
template <class R>
inline constexpr bool is_record = false;

template <class R>
concept Record = is_record<R>;

// The reader and writer of one record, instantiated once in the record's source file (each
// header declares it `extern`), so that a record's callers compile none of the machinery.
template <class R>
struct Codec {
  // One record at the reader's position, in object or array form; errors carry the position.
  // The entries of its lists, and the elements and members of the JSON values it keeps whole,
  // come out of `budget`; without one, the record has a budget of MAX_LIST_ENTRIES of its own.
  [[nodiscard]] static plv::json::Result<R> read(plv::json::Reader& reader);
  [[nodiscard]] static plv::json::Result<R> read(plv::json::Reader& reader, EntryBudget& budget);
  // The same rules on an already parsed value; errors carry no position, and a key repeated
  // in the text has already been merged into one member.
  [[nodiscard]] static plv::json::Result<R> read(const plv::json::Value& value);
  // A JSON array of records ("a sequence"); every element must read as the record. Each entry,
  // and each entry of the lists and kept values inside it, takes one from `budget` (its own
  // MAX_LIST_ENTRIES when none is given); an array whose top level holds more than `asked`
  // entries fails at the first one past it.
  [[nodiscard]] static plv::json::Result<std::vector<R>> read_list(plv::json::Reader& reader);
  [[nodiscard]] static plv::json::Result<std::vector<R>> read_list(plv::json::Reader& reader,
                                                                   EntryBudget& budget,
                                                                   std::size_t asked = UNASKED);
  [[nodiscard]] static plv::json::Result<std::vector<R>> read_list(const plv::json::Value& value);
  // Appends the record as one object, keys in declaration order.
  static void write(plv::json::Writer& writer, const R& record);
  // Appends an array of records, "[]" when empty.
  static void write_list(plv::json::Writer& writer, const std::vector<R>& records);
};

template <Record R>
[[nodiscard]] plv::json::Result<R> read_record(plv::json::Reader& reader) {
  return Codec<R>::read(reader);
}

template <Record R>
[[nodiscard]] plv::json::Result<R> read_record(const plv::json::Value& value) {
  return Codec<R>::read(value);
}

template <Record R>
[[nodiscard]] plv::json::Result<std::vector<R>> read_list(plv::json::Reader& reader) {
  return Codec<R>::read_list(reader);
}

template <Record R>
[[nodiscard]] plv::json::Result<std::vector<R>> read_list(const plv::json::Value& value) {
  return Codec<R>::read_list(value);
}

template <Record R>
void write_record(plv::json::Writer& writer, const R& record) {
  Codec<R>::write(writer, record);
}

template <Record R>
void write_list(plv::json::Writer& writer, const std::vector<R>& records) {
  Codec<R>::write_list(writer, records);
}

// A record or a list of records as a whole pretty JSON text.
template <Record R>
[[nodiscard]] std::string to_pretty_text(const R& record) {
  std::string text{};
  plv::json::Writer writer(text, plv::json::Writer::Style::Pretty);
  Codec<R>::write(writer, record);
  return text;
}

template <Record R>
[[nodiscard]] std::string to_pretty_text(const std::vector<R>& records) {
  std::string text{};
  plv::json::Writer writer(text, plv::json::Writer::Style::Pretty);
  Codec<R>::write_list(writer, records);
  return text;
}

}  // namespace tessaly::model

// So that read_text<T>(body), and through it the client's get_json<T>, reads any record or any
// list of records by naming its type.
namespace plv::json {

template <tessaly::model::Record R>
struct TextReader<R> {
  [[nodiscard]] static Result<R> read(Reader& reader) {
    return tessaly::model::Codec<R>::read(reader);
  }
};

template <tessaly::model::Record R>
struct TextReader<std::vector<R>> {
  [[nodiscard]] static Result<std::vector<R>> read(Reader& reader) {
    return tessaly::model::Codec<R>::read_list(reader);
  }
};

}  // namespace plv::json
