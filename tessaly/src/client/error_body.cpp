#include "tessaly/src/client/error_body.h"

#include <cstdint>

#include "platform/http/failures.h"
#include "tessaly/src/client/lossy_utf8.h"

namespace tessaly::client::detail {
namespace {

// A body cut at a byte limit may end inside a character: that piece is dropped rather than shown
// as a replacement character.
std::string_view without_cut_character(std::string_view bytes) {
  std::size_t start = bytes.size();
  while (start > 0 && bytes.size() - start < 3 &&
         (static_cast<std::uint8_t>(bytes[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  if (start == 0) return bytes;
  const auto lead = static_cast<std::uint8_t>(bytes[start - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > 1 && bytes.size() - (start - 1) < length) return bytes.substr(0, start - 1);
  return bytes;
}

}  // namespace

std::string shown_error_body(std::string_view body, bool cut_at_limit) {
  if (cut_at_limit) body = without_cut_character(body);
  LossyPrefix shown = decode_lossy_utf8_prefix(body, MAX_SHOWN_BODY_BYTES);
  std::string& text = shown.text;
  if (shown.bytes_read < body.size()) {
    text += "\xE2\x80\xA6 (";
    text += std::to_string(body.size() - shown.bytes_read);
    text += " more bytes not shown)";
  }
  if (cut_at_limit) {
    text += " [cut: ";
    text += plv::http::failures::body_limit();
    text += ']';
  }
  return text;
}

}  // namespace tessaly::client::detail
