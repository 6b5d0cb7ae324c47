/*
 * Rebuilds a Value tree from the Reader's cursor calls, recursing into arrays and objects, so that
 * tests can compare the result with what read_value builds. walk_text and skip_text also require
 * finish to succeed after the single top-level value. Any error from the reader is returned as
 * soon as it appears, and the partly built tree is dropped.
 */
#include "tests/platform/json/walk.h"

namespace plv::json::test_support {

// peek chooses the read call that follows. Any kind not named in the switch goes to read_number in
// the default branch.
Result<Value> walk_value(Reader& reader) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  switch (*kind) {
    case Kind::Null: {
      auto null = reader.read_null();
      if (!null) return std::unexpected(std::move(null).error());
      return Value();
    }
    case Kind::Bool: {
      auto b = reader.read_bool();
      if (!b) return std::unexpected(std::move(b).error());
      return Value(*b);
    }
    case Kind::String: {
      auto s = reader.read_string();
      if (!s) return std::unexpected(std::move(s).error());
      return Value(std::move(*s));
    }
    case Kind::Array: {
      auto begun = reader.begin_array();
      if (!begun) return std::unexpected(std::move(begun).error());
      Array array;
      // next_element yields false when no element is left, and only then is end_array called.
      for (;;) {
        auto more = reader.next_element();
        if (!more) return std::unexpected(std::move(more).error());
        if (!*more) break;
        auto element = walk_value(reader);
        // A failed nested walk already holds its error, so it is returned as it is.
        if (!element) return element;
        array.push_back(std::move(*element));
      }
      auto ended = reader.end_array();
      if (!ended) return std::unexpected(std::move(ended).error());
      return Value(std::move(array));
    }
    case Kind::Object: {
      auto begun = reader.begin_object();
      if (!begun) return std::unexpected(std::move(begun).error());
      Object object;
      for (;;) {
        auto key = reader.next_key();
        if (!key) return std::unexpected(std::move(key).error());
        if (!*key) break;
        auto member = walk_value(reader);
        if (!member) return member;
        // set is used here, so a repeated key keeps its first place and takes the last value:
        // {"a":1,"a":2} gives the single member a=2.
        object.set(std::move(**key), std::move(*member));
      }
      auto ended = reader.end_object();
      if (!ended) return std::unexpected(std::move(ended).error());
      return Value(std::move(object));
    }
    default: {
      auto number = reader.read_number();
      if (!number) return std::unexpected(std::move(number).error());
      // read_number reports its own kind, and any kind other than Unsigned or Negative is taken as
      // a float.
      switch (number->kind) {
        case Kind::Unsigned: return Value(number->unsigned_value);
        case Kind::Negative: return Value(number->negative_value);
        default: return Value(number->float_value);
      }
    }
  }
}

Result<Value> walk_text(std::string_view text) {
  Reader reader(text);
  auto value = walk_value(reader);
  if (!value) return value;
  // The value counts only once finish also succeeds, so an error from finish replaces a value that
  // was read well.
  auto end = reader.finish();
  if (!end) return std::unexpected(std::move(end).error());
  return value;
}

Result<void> skip_text(std::string_view text) {
  Reader reader(text);
  auto skipped = reader.skip_value();
  if (!skipped) return skipped;
  return reader.finish();
}

}  // namespace plv::json::test_support
