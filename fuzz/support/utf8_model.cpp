#include "fuzz/support/utf8_model.h"

#include <cstddef>
#include <cstdint>

namespace plv::fuzz {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

struct Shape {
  std::size_t length;  // 0: the byte cannot begin a sequence
  std::uint8_t second_low;
  std::uint8_t second_high;
};

// Which bytes may follow a lead byte, row by row of the table of well-formed sequences.
Shape shape_of(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes at the start of `bytes` form a well-formed sequence (its whole length), or, as
// a negative number, the length of the maximal subpart to replace.
long next_sequence(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const Shape shape = shape_of(byte(0));
  if (shape.length == 0) return -1;
  if (shape.length == 1) return 1;
  if (bytes.size() < 2 || byte(1) < shape.second_low || byte(1) > shape.second_high) return -1;
  for (std::size_t i = 2; i < shape.length; ++i) {
    if (i >= bytes.size() || byte(i) < 0x80 || byte(i) > 0xBF) return -static_cast<long>(i);
  }
  return static_cast<long>(shape.length);
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const long step = next_sequence(bytes);
    if (step < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(step));
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const long step = next_sequence(bytes);
    if (step < 0) {
      out += REPLACEMENT;
      bytes.remove_prefix(static_cast<std::size_t>(-step));
    } else {
      out += bytes.substr(0, static_cast<std::size_t>(step));
      bytes.remove_prefix(static_cast<std::size_t>(step));
    }
  }
  return out;
}

}  // namespace plv::fuzz
