/*
 * A pull reader over JSON text held as a view. Callers peek at the next value's kind, then read a
 * scalar or open an object or array, step through its keys or elements, and close it. The state is
 * a byte index, a stack of open levels (each records whether it is an object and whether its first
 * member is still to come) and a flag meaning a key was read but its colon was not. Positions are
 * computed from the index only when an error is built. Calls out of order stop the process instead
 * of returning an error.
 */
#include "platform/json/reader.h"

#include <algorithm>

#include "platform/json/describe.h"
#include "platform/json/syntax_messages.h"
#include "platform/log/fatal.h"

namespace plv::json {

using namespace detail;

namespace {

// Counted only when an error is reported, so reading keeps no line bookkeeping.
Position position_of(std::string_view text, std::size_t index) {
  const std::string_view consumed = text.substr(0, index);
  const std::size_t last_line_end = consumed.rfind('\n');
  Position position;
  // Worked example: for the text "a\nbc" at index 3, the consumed part "a\nb" holds one newline,
  // so line is 2; last_line_end is 1, so column is 3 - 1 - 1 = 1.
  position.line = 1 + static_cast<std::size_t>(std::count(consumed.begin(), consumed.end(), '\n'));
  position.column = last_line_end == std::string_view::npos ? index : index - last_line_end - 1;
  return position;
}

}  // namespace

Reader::Reader(std::string_view text) : text_(text) {}

Position Reader::position() const { return position_of(text_, index_); }

ReadError Reader::error_at(std::size_t index, std::string_view message) const {
  return ReadError{std::string(message), position_of(text_, index)};
}

ReadError Reader::error_at_peek(std::string_view message) const {
  // Points one byte past the index, clamped to the text's end, so the offending byte counts as
  // consumed in the column.
  return error_at(std::min(index_ + 1, text_.size()), message);
}

ReadError Reader::error_at_current(std::string_view message) const {
  return error_at(index_, message);
}

ReadError Reader::error_here(std::string message) const {
  return ReadError{std::move(message), position()};
}

ReadError Reader::invalid_type(std::string_view expected) {
  // Reading the found scalar moves the index past it, so the position follows the value. A syntax
  // error inside the found value is returned instead of the type error.
  auto found = describe_unexpected();
  if (!found) return std::move(found).error();
  return error_here("invalid type: " + *found + ", expected " + std::string(expected));
}

void Reader::skip_whitespace() {
  while (!at_end() && is_json_white_space(text_[index_])) ++index_;
}

bool Reader::try_consume(char c) {
  if (at_end() || text_[index_] != c) return false;
  ++index_;
  return true;
}

Result<void> Reader::read_colon() {
  skip_whitespace();
  if (at_end()) return std::unexpected(error_at_peek(EOF_OBJECT));
  if (text_[index_] != ':') return std::unexpected(error_at_peek(EXPECTED_COLON));
  ++index_;
  return {};
}

// The ':' after a key is read only when the value is asked for, so next_key can return as soon as
// the key is scanned.
Result<void> Reader::consume_pending_colon() {
  if (!colon_pending_) return {};
  colon_pending_ = false;
  return read_colon();
}

Result<Kind> Reader::peek() {
  auto colon = consume_pending_colon();
  if (!colon) return std::unexpected(std::move(colon).error());
  skip_whitespace();
  if (at_end()) return std::unexpected(error_at_peek(EOF_VALUE));
  // Nothing of the value is consumed here. A digit always gives Unsigned and '-' always gives
  // Negative, even for "1.5"; only parse_number tells floats apart.
  switch (text_[index_]) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Bool;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    case '-': return Kind::Negative;
    default:
      if (is_digit(text_[index_])) return Kind::Unsigned;
      return std::unexpected(error_at_peek(EXPECTED_VALUE));
  }
}

Result<std::string> Reader::read_string() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != Kind::String) return std::unexpected(invalid_type("a string"));
  // Steps over the opening quote, where scan_string expects to begin.
  ++index_;
  std::string text;
  auto scanned = scan_string(&text);
  if (!scanned) return std::unexpected(std::move(scanned).error());
  return text;
}

Result<Number> Reader::read_number() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != Kind::Unsigned && *kind != Kind::Negative) {
    return std::unexpected(invalid_type("a number"));
  }
  return parse_number();
}

Result<bool> Reader::read_bool() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != Kind::Bool) return std::unexpected(invalid_type("a boolean"));
  // The first letter decides the value. read_literal checks the remaining letters, so "tru" fails
  // there.
  const bool value = text_[index_] == 't';
  ++index_;
  auto literal = read_literal(value ? "rue" : "alse");
  if (!literal) return std::unexpected(std::move(literal).error());
  return value;
}

Result<void> Reader::read_null() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != Kind::Null) return std::unexpected(invalid_type("null"));
  ++index_;
  return read_literal("ull");
}

Result<void> Reader::check_depth(std::size_t open_levels) const {
  // open_levels counts the levels already open, so with MAX_DEPTH open the next one fails. The
  // check runs before the bracket is consumed.
  if (open_levels >= MAX_DEPTH) return std::unexpected(error_at_peek(RECURSION_LIMIT_EXCEEDED));
  return {};
}

Reader::Level& Reader::innermost(bool object) {
  // Asking for the wrong kind of level is a caller bug, not bad input.
  if (levels_.empty() || levels_.back().object != object) {
    plv::fatal(object ? "json reader: no object is open" : "json reader: no array is open");
  }
  return levels_.back();
}

Result<void> Reader::begin_object() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != Kind::Object) return std::unexpected(invalid_type("a map"));
  auto depth = check_depth(levels_.size());
  if (!depth) return std::unexpected(std::move(depth).error());
  ++index_;
  levels_.push_back(Level{.object = true});
  return {};
}

// Returns true with the index on the next key's opening quote, or false with the index on the '}',
// which is not consumed. Worked example: in {,"a":1} the first member sees ',' and clears first;
// ',' is not '"', so the error is KEY_MUST_BE_A_STRING.
Result<bool> Reader::step_object(bool& first) {
  skip_whitespace();
  if (at_end()) return std::unexpected(error_at_peek(EOF_OBJECT));
  char c = text_[index_];
  if (c == '}') return false;
  if (first) {
    first = false;
  } else if (c == ',') {
    ++index_;
    skip_whitespace();
    if (at_end()) return std::unexpected(error_at_peek(EOF_VALUE));
    c = text_[index_];
    if (c == '}') return std::unexpected(error_at_peek(TRAILING_COMMA));
  } else {
    return std::unexpected(error_at_peek(EXPECTED_OBJECT_COMMA_OR_END));
  }
  if (c != '"') return std::unexpected(error_at_peek(KEY_MUST_BE_A_STRING));
  return true;
}

Result<std::optional<std::string>> Reader::next_key() {
  // The previous key's colon and value must have been read before another key is asked for.
  if (colon_pending_) plv::fatal("json reader: the value of the previous key was not read");
  auto more = step_object(innermost(true).first);
  if (!more) return std::unexpected(std::move(more).error());
  if (!*more) return std::nullopt;
  ++index_;
  std::string key;
  auto scanned = scan_string(&key);
  if (!scanned) return std::unexpected(std::move(scanned).error());
  colon_pending_ = true;
  return key;
}

Result<void> Reader::end_object() {
  if (colon_pending_) plv::fatal("json reader: the value of the last key was not read");
  // Called only for its check that an object is innermost.
  innermost(true);
  skip_whitespace();
  if (at_end()) return std::unexpected(error_at_peek(EOF_OBJECT));
  // Anything but '}' is an error, so every member must already have been stepped through until
  // next_key gave no key.
  switch (text_[index_]) {
    case '}':
      ++index_;
      levels_.pop_back();
      return {};
    case ',': return std::unexpected(error_at_peek(TRAILING_COMMA));
    default: return std::unexpected(error_at_peek(TRAILING_CHARACTERS));
  }
}

Result<void> Reader::begin_array() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind != Kind::Array) return std::unexpected(invalid_type("a sequence"));
  auto depth = check_depth(levels_.size());
  if (!depth) return std::unexpected(std::move(depth).error());
  ++index_;
  levels_.push_back(Level{.object = false});
  return {};
}

Result<bool> Reader::step_array(bool& first) {
  skip_whitespace();
  if (at_end()) return std::unexpected(error_at_peek(EOF_LIST));
  const char c = text_[index_];
  if (c == ']') return false;
  // The first element's byte is not checked here; the read that follows checks it.
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') return std::unexpected(error_at_peek(EXPECTED_LIST_COMMA_OR_END));
  ++index_;
  skip_whitespace();
  if (at_end()) return std::unexpected(error_at_peek(EOF_VALUE));
  if (text_[index_] == ']') return std::unexpected(error_at_peek(TRAILING_COMMA));
  return true;
}

Result<bool> Reader::next_element() { return step_array(innermost(false).first); }

// Called only for its check that an array is innermost.
Result<void> Reader::end_array() {
  innermost(false);
  skip_whitespace();
  if (at_end()) return std::unexpected(error_at_peek(EOF_LIST));
  switch (text_[index_]) {
    case ']':
      ++index_;
      levels_.pop_back();
      return {};
    case ',':
      // The comma is consumed so that a following ']' is reported as a trailing comma at that
      // bracket. Any other element left over is reported as trailing characters.
      ++index_;
      skip_whitespace();
      if (!at_end() && text_[index_] == ']') {
        return std::unexpected(error_at_peek(TRAILING_COMMA));
      }
      return std::unexpected(error_at_peek(TRAILING_CHARACTERS));
    default: return std::unexpected(error_at_peek(TRAILING_CHARACTERS));
  }
}

// Iterative so that a skipped member may be nested arbitrarily deep: one entry per open level
// on the heap, none on the call stack.
Result<void> Reader::skip_value() {
  // A local stack, not levels_, is used and no depth check runs, so a skipped value may nest past
  // MAX_DEPTH without touching the caller's levels.
  std::vector<Level> open;
  for (;;) {
    auto kind = peek();
    if (!kind) return std::unexpected(std::move(kind).error());
    if (*kind == Kind::Array || *kind == Kind::Object) {
      // Only the bracket is consumed; the inner loop below handles the first member or the empty
      // case.
      ++index_;
      open.push_back(Level{.object = *kind == Kind::Object});
    } else {
      auto skipped = skip_scalar(*kind);
      if (!skipped) return std::unexpected(std::move(skipped).error());
    }

    // Close every level that ends here, until a level has another element or member.
    for (;;) {
      if (open.empty()) return {};
      Level& level = open.back();
      auto more = level.object ? step_object(level.first) : step_array(level.first);
      if (!more) return std::unexpected(std::move(more).error());
      if (*more) break;
      // The step left the index on the closing bracket, which is consumed here as the level ends.
      ++index_;
      open.pop_back();
    }
    // open is never empty here, because the inner loop breaks only on a level that has another
    // member. For an object that member starts with a key: its text is discarded, and the colon is
    // left pending for the next peek.
    if (open.back().object) {
      ++index_;
      auto key = scan_string(nullptr);
      if (!key) return std::unexpected(std::move(key).error());
      colon_pending_ = true;
    }
  }
}

Result<void> Reader::finish() {
  skip_whitespace();
  // Only white space may follow the value.
  if (!at_end()) return std::unexpected(error_at_peek(TRAILING_CHARACTERS));
  return {};
}

// Scalars are consumed so that their text can be described, while arrays and objects are only
// named and left unread.
Result<std::string> Reader::describe_unexpected() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  switch (*kind) {
    case Kind::Null: {
      auto null = read_null();
      if (!null) return std::unexpected(std::move(null).error());
      return std::string("null");
    }
    case Kind::Bool: {
      auto value = read_bool();
      if (!value) return std::unexpected(std::move(value).error());
      return describe(Value(*value));
    }
    case Kind::String: {
      auto value = read_string();
      if (!value) return std::unexpected(std::move(value).error());
      return describe_string(*value);
    }
    case Kind::Array: return std::string("sequence");
    case Kind::Object: return std::string("map");
    // Reached for Unsigned and Negative, where parse_number decides between integer and float.
    default: {
      auto value = parse_number();
      if (!value) return std::unexpected(std::move(value).error());
      return describe(*value);
    }
  }
}

// The whole text must be exactly one value, with only white space around it.
Result<Value> parse(std::string_view text) {
  Reader reader(text);
  auto value = reader.read_value();
  if (!value) return std::unexpected(std::move(value).error());
  auto end = reader.finish();
  if (!end) return std::unexpected(std::move(end).error());
  return std::move(*value);
}

}  // namespace plv::json
