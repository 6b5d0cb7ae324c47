#include "tessaly/src/client/lossy_utf8.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace tessaly::client {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

}  // namespace

LossyPrefix decode_lossy_utf8_prefix(std::string_view bytes, std::size_t max_text_bytes) {
  LossyPrefix out;
  // What valid text needs, and never more than the text may hold.
  out.text.reserve(std::min(bytes.size(), max_text_bytes));
  std::string& text = out.text;
  std::size_t index = 0;
  const auto room = [&] { return max_text_bytes - text.size(); };
  while (index < bytes.size()) {
    // A run of ASCII is copied at once: an error body may be tens of megabytes.
    std::size_t ascii_end = index;
    const std::size_t ascii_limit = index + std::min(bytes.size() - index, room());
    while (ascii_end < ascii_limit && static_cast<unsigned char>(bytes[ascii_end]) < 0x80) {
      ++ascii_end;
    }
    text.append(bytes.substr(index, ascii_end - index));
    index = ascii_end;
    if (index == bytes.size() || room() == 0) break;
    const std::string_view rest = bytes.substr(index);
    const plv::text::Utf8Sequence sequence = plv::text::decode_utf8(rest);
    std::string_view piece = REPLACEMENT;
    std::size_t consumed = bytes.size() - index;  // a sequence cut by the end
    if (sequence.status == plv::text::Utf8Status::Valid) {
      piece = rest.substr(0, sequence.length);
      consumed = sequence.length;
    } else if (sequence.status == plv::text::Utf8Status::Invalid) {
      // The byte that broke the sequence may begin the next one, so it is not consumed, unless
      // it was the first byte itself.
      consumed = sequence.length > 1 ? sequence.length - 1 : 1;
    }
    if (piece.size() > room()) break;
    text += piece;
    index += consumed;
  }
  out.bytes_read = index;
  return out;
}

}  // namespace tessaly::client
