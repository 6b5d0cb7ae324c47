#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace plv::url {

// Character classes of the parser, over single bytes. Every class here is ASCII-only, so a
// byte of a multi-byte UTF-8 sequence never belongs to one and the parser can walk bytes.
namespace detail {

enum ByteClass : std::uint8_t {
  FORBIDDEN_HOST = 1,    // may not appear in any host, opaque or not
  FORBIDDEN_DOMAIN = 2,  // may not appear in a domain, after percent-decoding
};

consteval std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> classes{};
  for (const char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17)) {
    classes[static_cast<unsigned char>(c)] |= FORBIDDEN_HOST | FORBIDDEN_DOMAIN;
  }
  for (unsigned c = 0; c < 0x20; ++c) classes[c] |= FORBIDDEN_DOMAIN;
  classes['%'] |= FORBIDDEN_DOMAIN;
  classes[0x7f] |= FORBIDDEN_DOMAIN;
  return classes;
}

inline constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = make_byte_classes();

}  // namespace detail

[[nodiscard]] constexpr bool is_forbidden_host_byte(char c) {
  return (detail::BYTE_CLASSES[static_cast<unsigned char>(c)] & detail::FORBIDDEN_HOST) != 0;
}

[[nodiscard]] constexpr bool is_forbidden_domain_byte(char c) {
  return (detail::BYTE_CLASSES[static_cast<unsigned char>(c)] & detail::FORBIDDEN_DOMAIN) != 0;
}

[[nodiscard]] constexpr bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

[[nodiscard]] constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of c as a digit of the given radix (8, 10 or 16), or -1 when it is not one.
[[nodiscard]] constexpr int digit_value(char c, unsigned radix) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

}  // namespace plv::url
