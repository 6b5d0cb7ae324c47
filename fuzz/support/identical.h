#pragma once

#include <string_view>

#include "platform/json/error.h"
#include "platform/json/value.h"

namespace plv::fuzz {

// Stricter than Value's operator==: the kinds must agree and floating-point numbers must have
// the same bits, so that a writer turning -0.0 into 0.0 is caught as a change of the data.
[[nodiscard]] bool identical(const json::Value& a, const json::Value& b);

// Whether a reader's error position lies inside text: a line that exists, and a column no
// further than that line's bytes (its line feed included, which a syntax error may point at).
[[nodiscard]] bool lies_within(std::string_view text, const json::Position& position);

}  // namespace plv::fuzz
