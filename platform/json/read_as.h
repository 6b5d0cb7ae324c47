#pragma once

#include <expected>
#include <string_view>

#include "platform/json/reader.h"

namespace plv::json {

// How a type is read from JSON text: specialise TextReader<T> with
//   static Result<T> read(Reader& reader);
// reading exactly one value at the reader's position. The JSON facility gives Value and Array;
// the tracker's records give their own.
template <class T>
struct TextReader;

template <>
struct TextReader<Value> {
  [[nodiscard]] static Result<Value> read(Reader& reader) { return reader.read_value(); }
};

// A JSON array of any values ("invalid type: ..., expected a sequence" for anything else).
template <>
struct TextReader<Array> {
  [[nodiscard]] static Result<Array> read(Reader& reader);
};

// A whole body: one value of type T with only white space around it.
template <class T>
[[nodiscard]] Result<T> read_text(std::string_view text) {
  Reader reader(text);
  auto value = TextReader<T>::read(reader);
  if (!value) return std::unexpected(std::move(value).error());
  auto end = reader.finish();
  if (!end) return std::unexpected(std::move(end).error());
  return std::move(*value);
}

}  // namespace plv::json
