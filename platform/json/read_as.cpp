#include "platform/json/read_as.h"

namespace plv::json {

// Reads an array one element at a time through the Reader's cursor calls and returns the first
// error met. A value that is not an array fails in begin_array.
Result<Array> TextReader<Array>::read(Reader& reader) {
  auto begun = reader.begin_array();
  if (!begun) return std::unexpected(std::move(begun).error());
  Array array;
  for (;;) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more).error());
    // next_element gives false on the closing bracket without consuming it, so end_array is still
    // needed to consume it and pop the level.
    if (!*more) break;
    auto element = reader.read_value();
    if (!element) return std::unexpected(std::move(element).error());
    array.push_back(std::move(*element));
  }
  auto ended = reader.end_array();
  if (!ended) return std::unexpected(std::move(ended).error());
  return array;
}

}  // namespace plv::json
