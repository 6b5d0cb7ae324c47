#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plv::text {

// How a debugging form shows bytes that are not well-formed UTF-8.
enum class InvalidUtf8 : std::uint8_t {
  // U+FFFD for each broken sequence: for texts that are UTF-8 by construction.
  Replace,
  // \xHH for each byte, one at a time, since the bytes after a broken lead may start a good
  // sequence: for texts from outside (the environment, the command line, a log value).
  HexBytes,
};

struct QuoteStyle {
  InvalidUtf8 invalid = InvalidUtf8::Replace;
  // The apostrophe as \' too, for the form of texts the operating system handed over.
  bool escape_apostrophe = false;
};

// The debugging form of a text, appended to out: double quotes around it, \" \\ \t \n \r \0
// escaped, the characters that do not print on their own (is_unprintable) as \u{hex}, and the
// bytes that are not UTF-8 as the style says. Every other character is written as it is.
void append_quoted(std::string& out, std::string_view text, QuoteStyle style);

// \u{hex}: a code point in lower-case hexadecimal without leading zeros.
void append_code_point_escape(std::string& out, char32_t c);
// \xHH: one byte in upper-case hexadecimal.
void append_byte_escape(std::string& out, unsigned char byte);

}  // namespace plv::text
