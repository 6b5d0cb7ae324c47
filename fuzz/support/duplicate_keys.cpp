/*
 * Reports whether any one object in a JSON text repeats a key, walking values recursively with the
 * streaming reader; any read failure gives false, even after a duplicate was seen.
 */
#include "fuzz/support/duplicate_keys.h"

#include <set>
#include <string>

#include "platform/json/reader.h"

namespace plv::fuzz {

namespace {

// Walks one value; false when the text does not read.
bool walk(json::Reader& reader, bool& duplicate) {
  auto kind = reader.peek();
  if (!kind) return false;
  switch (*kind) {
    case json::Kind::Object: {
      if (!reader.begin_object()) return false;
      // A fresh set for each object, so one key in sibling or nested objects is not a duplicate.
      std::set<std::string> keys;
      while (true) {
        auto key = reader.next_key();
        if (!key) return false;
        // An outer failure means the text does not read; an empty key means the object has ended.
        if (!*key) break;
        if (!keys.insert(**key).second) duplicate = true;
        if (!walk(reader, duplicate)) return false;
      }
      return reader.end_object().has_value();
    }
    case json::Kind::Array: {
      if (!reader.begin_array()) return false;
      while (true) {
        auto more = reader.next_element();
        if (!more) return false;
        if (!*more) break;
        if (!walk(reader, duplicate)) return false;
      }
      return reader.end_array().has_value();
    }
    default: return reader.skip_value().has_value();
  }
}

}  // namespace

bool has_duplicate_keys(std::string_view text) {
  json::Reader reader(text);
  bool duplicate = false;
  if (!walk(reader, duplicate)) return false;
  return duplicate;
}

}  // namespace plv::fuzz
