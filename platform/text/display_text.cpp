/*
 * Copies each run of plain bytes in one append, and decodes only the byte that ends a run, either
 * escaping it or copying its whole UTF-8 sequence.
 */
#include "platform/text/display_text.h"

#include <algorithm>

#include "platform/text/quoted.h"
#include "platform/text/utf8.h"

namespace plv::text {

void append_display_text(std::string& out, std::string_view text) {
  while (!text.empty()) {
    // A run stops at C0 except tab, at DEL and at every byte from 0x80, so each non-ASCII
    // character goes through the decoder, including C1 (C2 80 to C2 9F).
    const auto plain = std::find_if(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return (byte < 0x20 && byte != '\t') || byte >= 0x7F;
    });
    out.append(text.begin(), plain);
    text.remove_prefix(static_cast<std::size_t>(plain - text.begin()));
    if (text.empty()) return;
    const Utf8Sequence sequence = decode_utf8(text);
    if (sequence.status != Utf8Status::Valid) {
      // Only the first byte of a broken sequence is escaped, so the next ones are retried: C3 41
      // gives \xC3 then A.
      append_byte_escape(out, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = sequence.code_point;
    if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\0') {
      out += "\\0";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      append_code_point_escape(out, c);
    } else {
      out += text.substr(0, sequence.length);
    }
    text.remove_prefix(sequence.length);
  }
}

std::string display_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_display_text(out, text);
  return out;
}

}  // namespace plv::text
