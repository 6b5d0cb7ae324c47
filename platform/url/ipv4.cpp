/*
 * Decides whether an ASCII domain must be read as an IPv4 address, reads it into a 32-bit value
 * and writes it back in dotted-decimal form. The host parser calls ends_in_a_number first, then
 * parse_ipv4 and serialize_ipv4 only when that is true. Both checks share parse_ipv4_number, which
 * picks the radix from the prefix and saturates the value.
 */
#include "platform/url/ipv4.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/url/code_points.h"

namespace plv::url {

namespace {

// Values are kept saturated just above the 32-bit range: anything larger fails the same way,
// and saturation keeps a thousand-digit part from overflowing.
constexpr std::uint64_t SATURATED = std::uint64_t{1} << 33;

// One part of an address; nullopt when it holds a character that is no digit of its radix.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // An empty part, as in "1..2", is not a number.
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  // A bare "0x" leaves nothing after the prefix, which the loop reads as 0.
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = digit_value(c, radix);
    if (digit < 0) return std::nullopt;
    // Saturating at 2^33 keeps value * radix far below 2^64 and still exceeds every limit that
    // parse_ipv4 checks.
    value = std::min(value * radix + static_cast<std::uint64_t>(digit), SATURATED);
  }
  return value;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  if (domain.empty()) return false;
  if (domain.ends_with('.')) domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  // All-digit labels count even when they are bad numbers, such as "09" with a non-octal digit, so
  // they fail as IPv4 rather than pass as names.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view text) {
  // Only one trailing '.' is dropped, so "1.2.3.4.." keeps an empty last part and fails.
  if (text.size() > 1 && text.ends_with('.')) text.remove_suffix(1);

  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  for (;;) {
    // A fifth part makes the text no address.
    if (count == numbers.size()) return std::nullopt;
    const std::size_t dot = text.find('.');
    const auto number = parse_ipv4_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }

  const std::uint64_t last = numbers[count - 1];
  // The last number fills 5 - count bytes. For "1.65535" the count is 2, so it must stay below
  // 2^24.
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xff);
    if (shift != 0) out += '.';
  }
  return out;
}

}  // namespace plv::url
