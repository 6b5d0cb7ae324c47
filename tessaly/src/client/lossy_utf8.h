#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace tessaly::client {

// The start of some bytes read as UTF-8, and how many of the bytes it stands for.
struct LossyPrefix {
  std::string text;
  std::size_t bytes_read = 0;
};

// The bytes read as UTF-8, each maximal invalid subpart replaced by one U+FFFD, up to the last
// whole character (a replacement counting as one) that keeps the text within `max_text_bytes`;
// nothing is dropped or cut otherwise. The text is built no further than that, whatever the
// size of the input, so a body of invalid bytes (each one three bytes of U+FFFD) costs no more.
[[nodiscard]] LossyPrefix decode_lossy_utf8_prefix(std::string_view bytes,
                                                   std::size_t max_text_bytes);

// All the bytes read as UTF-8, each maximal invalid subpart replaced by one U+FFFD.
[[nodiscard]] inline std::string decode_lossy_utf8(std::string_view bytes) {
  return decode_lossy_utf8_prefix(bytes, std::numeric_limits<std::size_t>::max()).text;
}

}  // namespace tessaly::client
