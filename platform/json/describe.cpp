/*
 * Turns a parsed number or value into the short phrase that "invalid type" and "invalid value"
 * messages use for what was found. Integers show their exact decimal digits, floats their shortest
 * round-trip form and strings their quoted form, while arrays and objects are named only by their
 * kind, never by their contents.
 */
#include "platform/json/describe.h"

namespace plv::json {

namespace {

std::string integer_text(std::string_view digits) {
  return "integer `" + std::string(digits) + "`";
}

std::string float_text(double d) { return "floating point `" + shortest_float(d) + "`"; }

}  // namespace

std::string describe(const Number& n) {
  switch (n.kind) {
    case Kind::Unsigned: return integer_text(std::to_string(n.unsigned_value));
    case Kind::Negative: return integer_text(std::to_string(n.negative_value));
    // The default branch covers Float and any other kind, which is read as float_value.
    default: return float_text(n.float_value);
  }
}

std::string describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Unsigned: return integer_text(std::to_string(v.as_unsigned()));
    case Kind::Negative: return integer_text(std::to_string(v.as_negative()));
    case Kind::Float: return float_text(v.as_float());
    case Kind::String: return describe_string(v.as_string());
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  // Reached only when kind() holds a value outside the listed enumerators; the description is then
  // empty.
  return {};
}

std::string describe_string(std::string_view s) { return "string " + quoted_form(s); }

}  // namespace plv::json
