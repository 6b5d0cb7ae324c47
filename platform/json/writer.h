#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json/value.h"

namespace plv::json {

// Appends JSON text to one growing string, either compactly (no white space at all: protocol
// lines and request bodies) or in the pretty layout (two-space indent, "[]" and "{}" for empty
// containers, ": " after a key). Containers are opened and closed explicitly so that record
// writers can stream their fields without building a tree.
class Writer {
 public:
  enum class Style { Compact, Pretty };

  explicit Writer(std::string& out, Style style = Style::Pretty);

  void begin_object();
  void key(std::string_view name);  // before each member's value
  void end_object();
  void begin_array();
  void end_array();

  void null();
  void boolean(bool b);
  void integer(std::int64_t i);
  void unsigned_integer(std::uint64_t u);
  void floating(double d);  // shortest form, ".0" when whole, non-finite as null
  void string(std::string_view s);
  void value(const Value& v);

 private:
  void before_value();
  void line_break();  // a line end and the indent of the current depth, in the pretty style

  std::string& out_;
  Style style_;
  // Per open container: whether it has had a member or element yet.
  std::string open_;  // 'o' or 'a' per level, upper case once non-empty
  bool after_key_ = false;
};

// The whole value as pretty or compact text.
[[nodiscard]] std::string to_pretty(const Value& v);
[[nodiscard]] std::string to_compact(const Value& v);

// Appends s as a JSON string literal with the escaping of the writers.
void append_quoted_json(std::string& out, std::string_view s);

}  // namespace plv::json
