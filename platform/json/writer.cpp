#include "platform/json/writer.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/json/describe.h"
#include "platform/log/fatal.h"

namespace plv::json {

namespace {

// What each byte becomes inside a JSON string: 0 = itself, 'u' = \u00xx, otherwise the letter
// after the backslash.
constexpr std::array<char, 256> ESCAPES = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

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
  static constexpr char HEX[] = "0123456789abcdef";
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char escape = ESCAPES[static_cast<unsigned char>(s[i])];
    if (escape == 0) continue;
    out.append(s, run_start, i - run_start);
    run_start = i + 1;
    out += '\\';
    if (escape == 'u') {
      const auto c = static_cast<unsigned char>(s[i]);
      out += "u00";
      out += HEX[c >> 4];
      out += HEX[c & 0xF];
    } else {
      out += escape;
    }
  }
  out.append(s, run_start, s.size() - run_start);
  out += '"';
}

Writer::Writer(std::string& out, Style style) : out_(out), style_(style) {}

void Writer::line_break() {
  if (style_ != Style::Pretty) return;
  out_ += '\n';
  out_.append(2 * open_.size(), ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty()) return;
  char& level = open_.back();
  if (level == OBJECT || level == OBJECT_WITH_MEMBERS) {
    plv::fatal("json writer: a value inside an object needs a key first");
  }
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
  if (open_.empty() || after_key_ ||
      (open_.back() != OBJECT && open_.back() != OBJECT_WITH_MEMBERS)) {
    plv::fatal("json writer: a key belongs directly inside an object");
  }
  if (open_.back() == OBJECT_WITH_MEMBERS) out_ += ',';
  open_.back() = OBJECT_WITH_MEMBERS;
  line_break();
  append_quoted_json(out_, name);
  out_ += style_ == Style::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::end_object() {
  if (open_.empty() || after_key_ ||
      (open_.back() != OBJECT && open_.back() != OBJECT_WITH_MEMBERS)) {
    plv::fatal("json writer: end_object without an open object");
  }
  const bool had_members = open_.back() == OBJECT_WITH_MEMBERS;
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
  if (!std::isfinite(d)) {
    out_ += "null";
    return;
  }
  append_shortest_float(out_, d);
}

void Writer::string(std::string_view s) {
  before_value();
  append_quoted_json(out_, s);
}

void Writer::value(const Value& v) {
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
