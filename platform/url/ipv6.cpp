/*
 * Converts between the text inside an IPv6 host's brackets and eight 16-bit pieces. parse_ipv6
 * moves one pointer through the text and fills the pieces left to right. It records where "::"
 * occurred and at the end moves the pieces after it to the back, so zeros fill the gap. A dotted
 * IPv4 tail goes to parse_embedded_ipv4, which writes two pieces. serialize_ipv6 prints the pieces
 * in lower-case hexadecimal and turns the first longest zero run into "::".
 */
#include "platform/url/ipv6.h"

#include <cstddef>
#include <utility>

#include "platform/url/code_points.h"

namespace plv::url {

namespace {

// Reads the dotted IPv4 tail into address[piece] and address[piece + 1]; returns false
// unless it is exactly four decimal numbers of at most 255 without leading zeros.
bool parse_embedded_ipv4(std::string_view text, Ipv6Address& address, std::size_t piece) {
  std::size_t numbers_seen = 0;
  std::size_t pointer = 0;
  while (pointer < text.size()) {
    if (numbers_seen > 0) {
      // A missing '.' or a fifth number ("1.2.3.4.5") fails.
      if (text[pointer] != '.' || numbers_seen >= 4) return false;
      ++pointer;
    }
    if (pointer >= text.size() || !is_ascii_digit(text[pointer])) return false;
    int value = -1;
    while (pointer < text.size() && is_ascii_digit(text[pointer])) {
      const int digit = text[pointer] - '0';
      // A digit after an initial '0' ("01") is refused. A lone "0" passes because this check runs
      // before each digit is added.
      if (value == 0) return false;  // a leading zero
      value = value < 0 ? digit : value * 10 + digit;
      if (value > 255) return false;
      ++pointer;
    }
    // The numbers shift into the current piece: 192 then 168 gives 0xc0a8.
    address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + value);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece;
  }
  // Fewer than four numbers, as in "1.2.3", fail here.
  return numbers_seen == 4;
}

}  // namespace

std::optional<Ipv6Address> parse_ipv6(std::string_view text) {
  Ipv6Address address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at_end = [&] { return pointer >= text.size(); };

  // A ':' may open the address only as part of "::".
  if (text.starts_with(':')) {
    if (!text.starts_with("::")) return std::nullopt;
    pointer = 2;
    // The "::" takes up a piece index of its own, so it always stands for at least one zero piece,
    // and eight explicit pieces plus "::" hit the limit below.
    compress = ++piece;
  }

  while (!at_end()) {
    if (piece == address.size()) return std::nullopt;
    if (text[pointer] == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece;
      continue;
    }

    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_end() && digit_value(text[pointer], 16) >= 0) {
      value = value * 16 + static_cast<unsigned>(digit_value(text[pointer], 16));
      ++pointer;
      ++length;
    }

    if (!at_end() && text[pointer] == '.') {
      // The digits just read are the first IPv4 number, and two pieces must still fit.
      if (length == 0 || piece > 6) return std::nullopt;
      // Starts back at those digits, because they were read as hexadecimal and must be reread as
      // decimal.
      if (!parse_embedded_ipv4(text.substr(pointer - length), address, piece)) {
        return std::nullopt;
      }
      piece += 2;
      pointer = text.size();
      break;
    }
    if (!at_end() && text[pointer] == ':') {
      ++pointer;
      // A single trailing ':' ("1:") fails. A final "::" is left for the ':' branch on the next
      // round.
      if (at_end()) return std::nullopt;
    } else if (!at_end()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }

  if (compress) {
    // Move the pieces after "::" to the end; the pieces between become the zeros it stands for.
    std::size_t swaps = piece - *compress;
    piece = address.size() - 1;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != address.size()) {
    // Without "::", all eight pieces must be written.
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of zero pieces, if it is longer than one piece.
  std::optional<std::size_t> compress;
  // Starting at 1 keeps a lone zero piece from being compressed, and the strict '>' keeps the
  // first of two equal runs.
  std::size_t longest = 1;
  for (std::size_t i = 0; i < address.size();) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < address.size() && address[end] == 0) ++end;
    if (end - i > longest) {
      compress = i;
      longest = end - i;
    }
    i = end;
  }

  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (compress && i == *compress) {
      // In mid-address the previous piece already wrote one ':', so "1::2" comes out right.
      out += i == 0 ? "::" : ":";
      i += longest - 1;
      continue;
    }
    const unsigned piece = address[i];
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned nibble = (piece >> shift) & 0xf;
      // Leading zero nibbles are skipped, but the last nibble is always written, so zero prints as
      // "0".
      if (leading && nibble == 0 && shift != 0) continue;
      leading = false;
      out += HEX[nibble];
    }
    if (i != address.size() - 1) out += ':';
  }
  return out;
}

}  // namespace plv::url
