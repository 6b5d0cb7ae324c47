#include "platform/text/quoted.h"

#include "platform/text/char_class.h"
#include "platform/text/utf8.h"

namespace plv::text {

namespace {

constexpr char HEX_LOWER[] = "0123456789abcdef";
constexpr char HEX_UPPER[] = "0123456789ABCDEF";

}  // namespace

void append_code_point_escape(std::string& out, char32_t c) {
  out += "\\u{";
  int shift = 28;
  while (shift > 0 && ((c >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += HEX_LOWER[(c >> shift) & 0xF];
  out += '}';
}

void append_byte_escape(std::string& out, unsigned char byte) {
  out += "\\x";
  // High nibble first: byte 0x9B gives \x9B.
  out += HEX_UPPER[byte >> 4];
  out += HEX_UPPER[byte & 0xF];
}

void append_quoted(std::string& out, std::string_view text, QuoteStyle style) {
  out += '"';
  while (!text.empty()) {
    const Utf8Sequence sequence = decode_utf8(text);
    if (sequence.status != Utf8Status::Valid) {
      if (style.invalid == InvalidUtf8::HexBytes) {
        append_byte_escape(out, static_cast<unsigned char>(text[0]));
        text.remove_prefix(1);
      } else {
        append_utf8(out, U'\uFFFD');
        // Replace writes one U+FFFD and then skips the whole length that the decoder reported for
        // the broken sequence.
        text.remove_prefix(sequence.length);
      }
      continue;
    }
    const char32_t c = sequence.code_point;
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\0': out += "\\0"; break;
      case U'\'':
        if (style.escape_apostrophe) out += '\\';
        out += '\'';
        break;
      default:
        // Printable ASCII is most of any text: spare it the property lookup.
        if ((c >= 0x20 && c < 0x7F) || !is_unprintable(c)) {
          out += text.substr(0, sequence.length);
        } else {
          append_code_point_escape(out, c);
        }
    }
    text.remove_prefix(sequence.length);
  }
  out += '"';
}

}  // namespace plv::text
