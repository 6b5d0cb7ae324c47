#pragma once

#include <string>
#include <string_view>

namespace tessaly::client {

// The bytes read as UTF-8, each maximal invalid subpart replaced by one U+FFFD; nothing is
// dropped or cut otherwise.
[[nodiscard]] std::string decode_lossy_utf8(std::string_view bytes);

}  // namespace tessaly::client
