/*
 * Checks whole texts for well-formed UTF-8 with decode_utf8 and encodes scalar values back into
 * UTF-8.
 */
#include "platform/text/utf8.h"

namespace plv::text {

bool is_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Sequence sequence = decode_utf8(bytes);
    // A final sequence cut off by the end fails here too.
    if (sequence.status != Utf8Status::Valid) return false;
    bytes.remove_prefix(sequence.length);
  }
  return true;
}

void append_utf8(std::string& out, char32_t code_point) {
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  // The number of bytes follows the value's range: U+00E9 gives C3 A9, and U+20AC gives E2 82 AC.
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

}  // namespace plv::text
