/*
 * Compares parsed JSON values kind by kind, recursing into arrays and objects, and tests whether
 * an error position names a place in its text.
 */
#include "fuzz/support/identical.h"

#include <bit>
#include <cstdint>

namespace plv::fuzz {

bool identical(const json::Value& a, const json::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case json::Kind::Null: return true;
    case json::Kind::Bool: return a.as_bool() == b.as_bool();
    case json::Kind::Unsigned: return a.as_unsigned() == b.as_unsigned();
    case json::Kind::Negative: return a.as_negative() == b.as_negative();
    case json::Kind::Float:
      // Comparing bits tells -0.0 from 0.0 and makes NaNs with the same bits equal, which == on
      // doubles would not.
      return std::bit_cast<std::uint64_t>(a.as_float()) ==
             std::bit_cast<std::uint64_t>(b.as_float());
    case json::Kind::String: return a.as_string() == b.as_string();
    case json::Kind::Array: {
      const auto& left = a.as_array();
      const auto& right = b.as_array();
      if (left.size() != right.size()) return false;
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (!identical(left[i], right[i])) return false;
      }
      return true;
    }
    case json::Kind::Object: {
      const auto& left = a.as_object();
      const auto& right = b.as_object();
      if (left.size() != right.size()) return false;
      // Both objects are walked in step in iteration order; equal sizes keep r from passing the
      // end of right.
      auto r = right.begin();
      for (const auto& [key, value] : left) {
        if (key != r->first || !identical(value, r->second)) return false;
        ++r;
      }
      return true;
    }
  }
  return false;
}

bool lies_within(std::string_view text, const json::Position& position) {
  if (position.line == 0) return false;
  std::size_t line = 1;
  std::size_t start = 0;
  while (line < position.line) {
    const auto newline = text.find('\n', start);
    if (newline == std::string_view::npos) return false;
    start = newline + 1;
    ++line;
  }
  const auto newline = text.find('\n', start);
  const std::size_t length =
      newline == std::string_view::npos ? text.size() - start : newline + 1 - start;
  return position.column <= length;
}

}  // namespace plv::fuzz
