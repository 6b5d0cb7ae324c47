#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plv::text {

// The outcome of decoding one UTF-8 sequence.
enum class Utf8Status : std::uint8_t {
  Valid,
  // Not UTF-8: a stray continuation byte, an overlong form, an encoded surrogate, a code point
  // above U+10FFFF, or a lead byte whose sequence is broken by a byte that cannot continue it.
  Invalid,
  // A sequence that was valid so far but is cut off by the end of the bytes.
  Truncated,
};

struct Utf8Sequence {
  char32_t code_point = 0;  // meaningful only when valid
  // Valid: the sequence's length. Invalid: the bytes up to and including the first one that
  // shows the sequence is broken, so that a caller can report where decoding stopped.
  // Truncated: every byte that was available.
  std::size_t length = 0;
  Utf8Status status = Utf8Status::Valid;
};

// Decodes the sequence at the start of bytes, which must not be empty. Only the shortest form
// of each scalar value is accepted (no surrogates, nothing above U+10FFFF).
[[nodiscard]] constexpr Utf8Sequence decode_utf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, Utf8Status::Valid};

  std::size_t length = 0;
  char32_t code_point = 0;
  // The range the second byte must fall in: narrower than 80..BF after the leads whose
  // sequences could otherwise be overlong, encode a surrogate or pass U+10FFFF.
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {0, 1, Utf8Status::Invalid};  // continuation byte, C0, C1, F5..FF
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {0, bytes.size(), Utf8Status::Truncated};
    const std::uint8_t next = byte(i);
    const std::uint8_t low = i == 1 ? second_low : 0x80;
    const std::uint8_t high = i == 1 ? second_high : 0xBF;
    if (next < low || next > high) return {0, i + 1, Utf8Status::Invalid};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, length, Utf8Status::Valid};
}

// Whether the bytes are well-formed UTF-8 as a whole: every sequence valid, none cut off at the
// end. The empty text is.
[[nodiscard]] bool is_utf8(std::string_view bytes);

// Appends the UTF-8 form of a scalar value (not a surrogate, at most U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace plv::text
