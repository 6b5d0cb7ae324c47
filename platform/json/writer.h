#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/json/escaped_text.h"
#include "platform/json/value.h"

namespace plv::json {

// Appends JSON text to one growing string, either compactly (no white space at all: protocol
// lines and request bodies) or in the pretty layout (two-space indent, "[]" and "{}" for empty
// containers, ": " after a key). Containers are opened and closed explicitly so that record
// writers can stream their fields without building a tree.
//
// Placed inside a string, the writer writes the text's escaped form instead: what it appends is
// the content of a JSON string of an enclosing document (a pretty line end becomes "\n", the
// quotes of a string "\"", its own escapes are escaped once more), so that a large text is
// written once, straight into its final place.
class Writer {
 public:
  enum class Style { Compact, Pretty };
  enum class Placement { Document, InsideString };

  explicit Writer(std::string& out, Style style = Style::Pretty,
                  Placement placement = Placement::Document);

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
  // A string whose content is already in its escaped form.
  void escaped_string(const EscapedText& text);

  // For a text that must not grow without bound: once `out` holds more than `bytes`, the writer
  // empties it and keeps nothing of what it writes after, and overflowed() holds; the caller
  // fails instead of using the text. Looked at before every key and value, so `out` passes the
  // limit by at most one value.
  void limit_size(std::size_t bytes) { limit_ = bytes; }
  [[nodiscard]] bool overflowed() const { return overflowed_ || out_.size() > limit_; }

  // The bytes written so far and how many containers are open; room for `bytes` more, within
  // the size limit: for a caller that can tell how long the rest will be, so that a long text
  // is not grown by doubling.
  [[nodiscard]] std::size_t size() const { return out_.size(); }
  [[nodiscard]] std::size_t depth() const { return open_.size(); }
  void reserve_more(std::size_t bytes);

 private:
  void before_value();
  void line_break();  // a line end and the indent of the current depth, in the pretty style

  void quoted(std::string_view s);
  void check_size();

  std::string& out_;
  Style style_;
  bool inside_string_;
  // Per open container: whether it has had a member or element yet.
  std::string open_;  // 'o' or 'a' per level, upper case once non-empty
  bool after_key_ = false;
  std::size_t limit_ = std::numeric_limits<std::size_t>::max();
  bool overflowed_ = false;
};

// The whole value as pretty or compact text.
[[nodiscard]] std::string to_pretty(const Value& v);
[[nodiscard]] std::string to_compact(const Value& v);

// Appends s as a JSON string literal with the escaping of the writers.
void append_quoted_json(std::string& out, std::string_view s);
// Appends the content of that literal alone, without the quotes.
void append_escaped_json(std::string& out, std::string_view s);

}  // namespace plv::json
