#pragma once

#include <string>
#include <string_view>

#include "platform/json/reader.h"
#include "platform/json/value.h"

namespace plv::json {

// The shortest decimal form of a double that reads back to the same value, as used in value
// descriptions and by the writers: "0.0", "1.0", "1000.0", "2.5", "0.001234", "1e30",
// "1.8446744073709552e19", "-0.0".
// Non-finite values give "inf", "-inf" and "NaN"; the writers never ask for those.
[[nodiscard]] std::string shortest_float(double d);
// The same form, appended to out (the writers' path, without a temporary string).
void append_shortest_float(std::string& out, double d);

// A text in double quotes with debugging escapes: \" \\ \t \n \r \0, and \u{hex} for the
// characters that do not print (Grapheme_Extend; Cc, Cf, Co, Cn, Zl, Zp, Zs except ' ').
// Bytes that are not UTF-8 are shown as U+FFFD.
[[nodiscard]] std::string quoted_form(std::string_view text);

// What "invalid type: {}, expected {}" and "invalid value: ..." say about a found value:
// "null", "boolean `true`", "integer `5`", "integer `-1`", "floating point `1.0`",
// "string \"5\"", "sequence", "map".
[[nodiscard]] std::string describe(const Value& v);
[[nodiscard]] std::string describe(const Number& n);
[[nodiscard]] std::string describe_string(std::string_view s);

}  // namespace plv::json
