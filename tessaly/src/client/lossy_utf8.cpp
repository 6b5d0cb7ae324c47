#include "tessaly/src/client/lossy_utf8.h"

#include "platform/text/utf8.h"

namespace tessaly::client {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

}  // namespace

std::string decode_lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t index = 0;
  while (index < bytes.size()) {
    // A run of ASCII is copied at once: an error body may be tens of megabytes.
    std::size_t ascii_end = index;
    while (ascii_end < bytes.size() && static_cast<unsigned char>(bytes[ascii_end]) < 0x80) {
      ++ascii_end;
    }
    out.append(bytes.substr(index, ascii_end - index));
    index = ascii_end;
    if (index == bytes.size()) break;
    const std::string_view rest = bytes.substr(index);
    const plv::text::Utf8Sequence sequence = plv::text::decode_utf8(rest);
    switch (sequence.status) {
      case plv::text::Utf8Status::Valid:
        out += rest.substr(0, sequence.length);
        index += sequence.length;
        break;
      case plv::text::Utf8Status::Invalid:
        // The byte that broke the sequence may begin the next one, so it is not consumed, unless
        // it was the first byte itself.
        out += REPLACEMENT;
        index += sequence.length > 1 ? sequence.length - 1 : 1;
        break;
      case plv::text::Utf8Status::Truncated:
        out += REPLACEMENT;
        index = bytes.size();
        break;
    }
  }
  return out;
}

}  // namespace tessaly::client
