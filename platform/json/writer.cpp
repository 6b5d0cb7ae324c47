/*
 * Serialises JSON values and streamed events into a caller's string, in compact or pretty layout.
 * It can also write the same text already escaped, as the content of an enclosing JSON string. Two
 * 256-entry tables built at compile time give each byte's escape, once for a document and twice
 * for text inside a string. Every string passes through append_escaped with the table that fits.
 * The writer keeps one letter per open container in open_ and a flag for a pending key;
 * before_value and key use them to place commas and line breaks and to stop misplaced calls
 * through plv::fatal.
 */
#include "platform/json/writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/json/describe.h"
#include "platform/log/fatal.h"

namespace plv::json {

namespace {

// How one byte is written inside a JSON string: unchanged (size 0) or as an escape sequence.
struct Escape {
  std::array<char, 7> bytes{};
  std::uint8_t size = 0;

  constexpr void push(char c) { bytes[size++] = c; }
};
using EscapeTable = std::array<Escape, 256>;

// A byte as the content of a string: the double quote and the backslash after a backslash, the
// usual letters for five control characters, the other ones below U+0020 as \u00xx.
constexpr EscapeTable ONCE = [] {
  constexpr char HEX[] = "0123456789abcdef";
  EscapeTable table{};
  auto set = [&](unsigned char c, std::string_view sequence) {
    table[c] = {};
    for (const char b : sequence) table[c].push(b);
  };
  for (unsigned char c = 0; c < 0x20; ++c) {
    const char code[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
    set(c, std::string_view(code, sizeof code));
  }
  set('\b', "\\b");
  set('\t', "\\t");
  set('\n', "\\n");
  set('\f', "\\f");
  set('\r', "\\r");
  set('"', "\\\"");
  set('\\', "\\\\");
  return table;
}();

// A byte as the content of a string that itself stands inside a string: its escape, escaped
// again. Escapes are printable ASCII, so only their backslashes and quotes change.
constexpr EscapeTable TWICE = [] {
  EscapeTable table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    const Escape& first = ONCE[c];
    for (std::uint8_t i = 0; i < first.size; ++i) {
      const Escape& again = ONCE[static_cast<unsigned char>(first.bytes[i])];
      if (again.size == 0) {
        table[c].push(first.bytes[i]);
      } else {
        for (std::uint8_t j = 0; j < again.size; ++j) table[c].push(again.bytes[j]);
      }
    }
  }
  return table;
}();

// Appends s with every byte written as the table says; runs of unchanged bytes in one piece.
void append_escaped(std::string& out, std::string_view s, const EscapeTable& table) {
  // run marks the first byte not yet copied; unchanged bytes wait until an escape or the end
  // flushes them, so "a\nb" appends "a", then \n, then "b".
  const char* run = s.data();
  const char* const end = s.data() + s.size();
  for (const char* p = run; p != end; ++p) {
    const Escape& escape = table[static_cast<unsigned char>(*p)];
    if (escape.size == 0) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    out.append(escape.bytes.data(), escape.size);
    run = p + 1;
  }
  // Flushes the tail after the last escape, or the whole input when nothing needed escaping.
  out.append(run, static_cast<std::size_t>(end - run));
}

// The double quote, and the line end of the pretty style, as each placement writes them.
constexpr std::string_view QUOTE[] = {"\"", "\\\""};
// Both arrays are indexed by inside_string_: 0 in a document, 1 inside a string.
constexpr std::string_view LINE_END[] = {"\n", "\\n"};

// Letters kept per level in open_; the upper-case form marks a container that already holds a
// member or element, so the next one needs a comma first.
constexpr char OBJECT = 'o';
constexpr char OBJECT_WITH_MEMBERS = 'O';
constexpr char ARRAY = 'a';
constexpr char ARRAY_WITH_ELEMENTS = 'A';

template <class Integer>
void append_integer(std::string& out, Integer i) {
  char digits[24];
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), i);
  (void)error;  // 24 bytes hold every 64-bit integer
  out.append(digits, end);
}

}  // namespace

void append_quoted_json(std::string& out, std::string_view s) {
  // Reserves the unescaped length plus two quotes; escapes may still grow the string.
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  append_escaped(out, s, ONCE);
  out += '"';
}

void append_escaped_json(std::string& out, std::string_view s) { append_escaped(out, s, ONCE); }

Writer::Writer(std::string& out, Style style, Placement placement)
    : out_(out), style_(style), inside_string_(placement == Placement::InsideString) {}

void Writer::quoted(std::string_view s) {
  out_ += QUOTE[inside_string_];
  // Inside a string the doubled table applies, so a quote in s comes out as \\\" and the text
  // still reads as one string's content.
  append_escaped(out_, s, inside_string_ ? TWICE : ONCE);
  out_ += QUOTE[inside_string_];
}

void Writer::line_break() {
  if (style_ != Style::Pretty) return;
  out_ += LINE_END[inside_string_];
  // Two spaces per open container: at depth 2 the next line starts with four spaces.
  out_.append(2 * open_.size(), ' ');
}
void Writer::reserve_more(std::size_t bytes) {
  if (overflowed()) return;
  // Overflow is tested first because limit_ - out_.size() would wrap once out_ passed the limit;
  // the min keeps the reservation within the room left.
  out_.reserve(out_.size() + std::min(bytes, limit_ - out_.size()));
}

void Writer::check_size() {
  if (out_.size() <= limit_) return;
  // After the first overflow limit_ becomes 0, so every later check clears whatever was appended
  // since, while overflowed_ keeps overflowed() true.
  out_.clear();
  if (!overflowed_) {
    overflowed_ = true;
    out_.shrink_to_fit();
    // Whatever comes after is dropped as it comes.
    limit_ = 0;
  }
}

void Writer::before_value() {
  check_size();
  // The key has already written the comma, line break and colon for this value.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A top-level value needs no separator.
  if (open_.empty()) return;
  char& level = open_.back();
  if (level == OBJECT || level == OBJECT_WITH_MEMBERS) {
    plv::fatal("json writer: a value inside an object needs a key first");
  }
  // The comma goes before the second and later elements: [1,2] writes ',' only before 2.
  if (level == ARRAY_WITH_ELEMENTS) out_ += ',';
  level = ARRAY_WITH_ELEMENTS;
  line_break();
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  open_ += OBJECT;
}

void Writer::key(std::string_view name) {
  check_size();
  // Rejects a key at top level, directly after another key, or inside an array.
  if (open_.empty() || after_key_ ||
      (open_.back() != OBJECT && open_.back() != OBJECT_WITH_MEMBERS)) {
    plv::fatal("json writer: a key belongs directly inside an object");
  }
  if (open_.back() == OBJECT_WITH_MEMBERS) out_ += ',';
  open_.back() = OBJECT_WITH_MEMBERS;
  line_break();
  quoted(name);
  out_ += style_ == Style::Pretty ? ": " : ":";
  // Tells before_value and end_object that the member still lacks its value.
  after_key_ = true;
}

void Writer::end_object() {
  if (open_.empty() || after_key_ ||
      (open_.back() != OBJECT && open_.back() != OBJECT_WITH_MEMBERS)) {
    plv::fatal("json writer: end_object without an open object");
  }
  const bool had_members = open_.back() == OBJECT_WITH_MEMBERS;
  // Popped before the line break so that '}' is indented at the parent's depth; an object without
  // members stays {}.
  open_.pop_back();
  if (had_members) line_break();
  out_ += '}';
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  open_ += ARRAY;
}

void Writer::end_array() {
  if (open_.empty() || (open_.back() != ARRAY && open_.back() != ARRAY_WITH_ELEMENTS)) {
    plv::fatal("json writer: end_array without an open array");
  }
  const bool had_elements = open_.back() == ARRAY_WITH_ELEMENTS;
  open_.pop_back();
  if (had_elements) line_break();
  out_ += ']';
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void Writer::integer(std::int64_t i) {
  before_value();
  append_integer(out_, i);
}

void Writer::unsigned_integer(std::uint64_t u) {
  before_value();
  append_integer(out_, u);
}

void Writer::floating(double d) {
  before_value();
  // JSON has no literal for NaN or infinity.
  if (!std::isfinite(d)) {
    out_ += "null";
    return;
  }
  append_shortest_float(out_, d);
}

void Writer::string(std::string_view s) {
  before_value();
  quoted(s);
}

void Writer::escaped_string(const EscapedText& text) {
  before_value();
  out_ += QUOTE[inside_string_];
  // The text is already escaped once, so inside a string it needs one more pass with ONCE; TWICE
  // would escape it a third time.
  if (inside_string_) {
    append_escaped(out_, text.escaped(), ONCE);
  } else {
    out_ += text.escaped();
  }
  out_ += QUOTE[inside_string_];
}

void Writer::value(const Value& v) {
  // Recursive, so the nesting of v sets the recursion depth; members come out in the Object's
  // insertion order.
  switch (v.kind()) {
    case Kind::Null: null(); return;
    case Kind::Bool: boolean(v.as_bool()); return;
    case Kind::Unsigned: unsigned_integer(v.as_unsigned()); return;
    case Kind::Negative: integer(v.as_negative()); return;
    case Kind::Float: floating(v.as_float()); return;
    case Kind::String: string(v.as_string()); return;
    case Kind::Array:
      begin_array();
      for (const Value& element : v.as_array()) value(element);
      end_array();
      return;
    case Kind::Object:
      begin_object();
      for (const auto& [name, member] : v.as_object()) {
        key(name);
        value(member);
      }
      end_object();
      return;
  }
}

std::string to_pretty(const Value& v) {
  std::string out;
  Writer writer(out, Writer::Style::Pretty);
  writer.value(v);
  return out;
}

std::string to_compact(const Value& v) {
  std::string out;
  Writer writer(out, Writer::Style::Compact);
  writer.value(v);
  return out;
}

}  // namespace plv::json
