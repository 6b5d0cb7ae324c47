// encode_path_segment is declared with the client handle that every operation holds.
#include <array>
#include <cstdint>

#include "tessaly/src/client/tracker_client.h"

namespace tessaly::client {
namespace {

// The bytes copied unchanged: ASCII letters and digits and - . _ ~
constexpr std::array<bool, 256> KEPT = [] {
  std::array<bool, 256> kept{};
  for (int c = 'A'; c <= 'Z'; ++c) kept[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) kept[c] = true;
  for (int c = '0'; c <= '9'; ++c) kept[c] = true;
  for (const char c : {'-', '.', '_', '~'}) kept[static_cast<unsigned char>(c)] = true;
  return kept;
}();

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

}  // namespace

std::string encode_path_segment(std::string_view text) {
  // A segment that is exactly "." or ".." would be read as a dot segment (this resource, its
  // parent) by libcurl, a proxy or the tracker: encoded, it can only name itself.
  if (text == ".") return "%2E";
  if (text == "..") return "%2E%2E";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (KEPT[byte]) {
      out += c;
      continue;
    }
    out += '%';
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
  }
  return out;
}

}  // namespace tessaly::client
