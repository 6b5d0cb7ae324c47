#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/error.h"
#include "platform/json/reader_budget.h"
#include "platform/json/value.h"

namespace plv::json {

template <class T>
using Result = std::expected<T, ReadError>;

// A number as the reader classified it (see Kind): exactly one of the three members is used.
struct Number {
  Kind kind = Kind::Unsigned;  // Unsigned, Negative or Float
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0.0;
};

// Arrays and objects may be nested this deep; entering the 128th level fails.
inline constexpr std::size_t MAX_DEPTH = 127;

// A cursor over the bytes of one JSON text. It reads values piece by piece, so that a caller
// can read a body straight into its own records without building a tree.
//
// The shape follows how a typed reader walks a text:
//   peek()                   kind of the next value, after white space; consumes nothing
//   read_string/number/bool/null()
//   begin_object()  next_key() ... value ...  next_key() == nullopt  end_object()
//   begin_array()   next_element() ... value ... next_element() == false  end_array()
//   skip_value()             passes over one value of any depth (no nesting limit)
//   finish()                 only white space may follow the top-level value
//
// After next_key() the ':' is still unread; the next value operation (peek, read_*, begin_*,
// skip_value) consumes it first, failing with "expected `:`" or "EOF while parsing an object".
//
// Positions: an error about the byte at which reading stopped (a syntax error) counts that
// byte; error_here() gives the position after the bytes consumed so far, which is where typed
// readers report "invalid type", "missing field" and the like.
//
// The reader does not own the text; it must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text);

  // Skips white space (and a pending ':') and classifies the next value by its first byte.
  // Fails with "EOF while parsing a value" at the end of the text and "expected value" on a byte
  // that cannot begin a value. Unsigned, Negative and Float are not told apart here: a number
  // gives Kind::Unsigned for a digit and Kind::Negative for '-'.
  [[nodiscard]] Result<Kind> peek();

  // Each reads one value of its kind. A value of another kind fails with "invalid type: {found},
  // expected a string" ("a number", "a boolean", "null"; "a map" and "a sequence" for
  // begin_object and begin_array) at error_here(), the found scalar consumed as by
  // describe_unexpected(). Readers that need their own expected text peek() first.
  [[nodiscard]] Result<std::string> read_string();
  [[nodiscard]] Result<Number> read_number();
  [[nodiscard]] Result<bool> read_bool();
  [[nodiscard]] Result<void> read_null();

  // Consumes '{' one nesting level deeper; fails with "recursion limit exceeded" (at the '{')
  // when that level would be the 128th.
  [[nodiscard]] Result<void> begin_object();
  // The next key of the current object, or nullopt when the object's '}' is next (left unread).
  // Handles the ',' between members, "trailing comma", "key must be a string",
  // "expected `,` or `}`" and "EOF while parsing an object".
  [[nodiscard]] Result<std::optional<std::string>> next_key();
  // Consumes the '}' after white space and leaves the level.
  [[nodiscard]] Result<void> end_object();

  [[nodiscard]] Result<void> begin_array();
  // True when another element follows (its ',' consumed), false when ']' is next (left unread).
  [[nodiscard]] Result<bool> next_element();
  // Consumes the ']' after white space and leaves the level. An element that is next instead
  // (the array holds more than the caller read) fails with "trailing characters".
  [[nodiscard]] Result<void> end_array();

  // Skips one whole value, validating it exactly as reading would (same messages and
  // positions), without building strings and without the nesting limit.
  [[nodiscard]] Result<void> skip_value();

  // Reads one whole value into a tree; its arrays and objects count toward the nesting limit.
  [[nodiscard]] Result<Value> read_value();
  // The same, each array element and object member it builds taken from `budget` first: once
  // the budget is spent, reading fails at the next element (at its key, for a member).
  [[nodiscard]] Result<Value> read_value(BuildBudget& budget);

  // After the top-level value: only white space may remain ("trailing characters").
  [[nodiscard]] Result<void> finish();

  // For an "invalid type" error about the next value: consumes a scalar (null, boolean,
  // number, string) and gives its description ("null", "boolean `true`", "integer `5`",
  // "floating point `1.5`", "string \"x\""), or gives "sequence" / "map" for an array or object
  // without consuming it. A syntax error met on the way is returned instead.
  [[nodiscard]] Result<std::string> describe_unexpected();

  // Skips white space (and nothing else) without failing; used before reporting an error at
  // the position where a typed reader stopped.
  void skip_whitespace();
  // Consumes c when it is the next byte; says whether it did.
  bool try_consume(char c);

  // An error with the given message at the position after the bytes consumed so far.
  [[nodiscard]] ReadError error_here(std::string message) const;
  [[nodiscard]] Position position() const;

  // The bytes read so far, the bytes of the whole text, and how many arrays and objects are open
  // around the cursor: what a caller needs to size what it builds from the rest.
  [[nodiscard]] std::size_t offset() const { return index_; }
  [[nodiscard]] std::size_t size() const { return text_.size(); }
  [[nodiscard]] std::size_t depth() const { return levels_.size(); }

 private:
  // One open array or object.
  struct Level {
    bool object = false;
    bool first = true;  // no element or member seen yet
  };

  [[nodiscard]] bool at_end() const { return index_ == text_.size(); }
  [[nodiscard]] ReadError error_at(std::size_t index, std::string_view message) const;
  // A syntax error about the next byte: that byte counts toward the position.
  [[nodiscard]] ReadError error_at_peek(std::string_view message) const;
  [[nodiscard]] ReadError error_at_current(std::string_view message) const;
  // "invalid type: {found}, expected {expected}" for a value the caller did not ask for.
  [[nodiscard]] ReadError invalid_type(std::string_view expected);

  [[nodiscard]] Result<void> consume_pending_colon();
  [[nodiscard]] Result<void> read_colon();
  // The separators between elements or members: whether another one follows. The cursor is
  // left at the element's first byte, or at the key's opening quote.
  [[nodiscard]] Result<bool> step_array(bool& first);
  [[nodiscard]] Result<bool> step_object(bool& first);
  [[nodiscard]] Result<void> check_depth(std::size_t open_levels) const;
  Level& innermost(bool object);  // fatal stop when the innermost level is not of that kind

  [[nodiscard]] Result<void> read_literal(std::string_view rest);
  // After the opening quote; appends the decoded text to out, or only validates when out is
  // null.
  [[nodiscard]] Result<void> scan_string(std::string* out);
  [[nodiscard]] Result<void> scan_escape(std::string* out);
  [[nodiscard]] Result<char32_t> scan_hex4();
  // Checks a number's syntax from its first byte; says whether it is written as an integer.
  [[nodiscard]] Result<bool> scan_number();
  [[nodiscard]] Result<Number> parse_number();
  // The value of the number text_[start, index_), just scanned.
  [[nodiscard]] Result<Number> convert_number(std::size_t start, bool integer) const;
  [[nodiscard]] Result<void> skip_scalar(Kind kind);
  // budget is null for a tree that is not bounded.
  [[nodiscard]] Result<Value> parse_value(std::size_t open_levels, BuildBudget* budget);

  std::string_view text_;
  std::size_t index_ = 0;
  bool colon_pending_ = false;
  std::vector<Level> levels_;  // the open arrays and objects of the cursor, outermost first
};

// Reads a whole text holding exactly one value (white space around it allowed).
[[nodiscard]] Result<Value> parse(std::string_view text);

}  // namespace plv::json
