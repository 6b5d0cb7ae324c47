// The scalar values of the reader: literals, strings and numbers.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/json/reader.h"
#include "platform/json/syntax_messages.h"
#include "platform/text/utf8.h"

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace plv::json {

using namespace detail;

namespace {

constexpr bool is_plain_string_byte(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The index of the first byte at or after from that is not plain ASCII string content: a
// quote, a backslash, a control character or the lead byte of a non-ASCII sequence. Strings
// are most of a tracker answer, so this looks at 16 (or 8) bytes per step.
std::size_t skip_plain(std::string_view text, std::size_t from) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (i + 16 <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // As signed bytes, both the control characters and every byte >= 0x80 are below ' '.
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                     _mm_cmplt_epi8(chunk, space));
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    i += 16;
  }
#else
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
  const auto zero_bytes = [](std::uint64_t v) { return (v - ONES) & ~v & HIGHS; };
  while (i + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    // Exact for the lowest flagged byte, which is all that is used.
    const std::uint64_t special = zero_bytes(word ^ (ONES * '"')) |
                                  zero_bytes(word ^ (ONES * '\\')) |
                                  ((word - ONES * 0x20) & ~word & HIGHS) | (word & HIGHS);
    if (special != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<std::size_t>(std::countr_zero(special) / 8);
      }
      break;
    }
    i += 8;
  }
#endif
  while (i < size && is_plain_string_byte(static_cast<unsigned char>(data[i]))) ++i;
  return i;
}

constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The power of ten of a well-formed number's leading non-zero digit, saturated far beyond the
// range of a double; only its sign matters to the caller.
std::int64_t decimal_order(const char* first, const char* last) {
  constexpr std::int64_t SATURATION = std::int64_t{1} << 40;
  const char* p = first;
  if (*p == '-') ++p;
  std::int64_t order = 0;
  bool found = false;
  std::int64_t integer_digits = 0;
  for (; p != last && is_digit(*p); ++p) {
    if (!found && *p != '0') found = true;
    if (found) ++integer_digits;
  }
  if (found) order = integer_digits - 1;
  if (p != last && *p == '.') {
    std::int64_t place = 0;
    for (++p; p != last && is_digit(*p); ++p) {
      --place;
      if (!found && *p != '0') {
        found = true;
        order = place;
      }
    }
  }
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::int64_t exponent = 0;
    for (; p != last; ++p) exponent = std::min(exponent * 10 + (*p - '0'), SATURATION);
    order += negative ? -exponent : exponent;
  }
  return order;
}

}  // namespace

Result<void> Reader::read_literal(std::string_view rest) {
  for (const char expected : rest) {
    if (at_end()) return std::unexpected(error_at_current(EOF_VALUE));
    const char c = text_[index_++];
    if (c != expected) return std::unexpected(error_at_current(EXPECTED_IDENT));
  }
  return {};
}

Result<void> Reader::scan_string(std::string* out) {
  std::size_t run_start = index_;
  for (;;) {
    index_ = skip_plain(text_, index_);
    if (at_end()) return std::unexpected(error_at_current(EOF_STRING));
    const auto c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      if (out) out->append(text_.data() + run_start, index_ - run_start);
      ++index_;
      return {};
    }
    if (c == '\\') {
      if (out) out->append(text_.data() + run_start, index_ - run_start);
      ++index_;
      auto escape = scan_escape(out);
      if (!escape) return escape;
      run_start = index_;
      continue;
    }
    if (c < 0x20) {
      ++index_;
      return std::unexpected(error_at_current(CONTROL_CHARACTER));
    }
    const text::Utf8Sequence sequence = text::decode_utf8(text_.substr(index_));
    index_ += sequence.length;
    switch (sequence.status) {
      case text::Utf8Status::Valid: break;
      case text::Utf8Status::Invalid:
        return std::unexpected(error_at_current(INVALID_UNICODE_CODE_POINT));
      case text::Utf8Status::Truncated: return std::unexpected(error_at_current(EOF_STRING));
    }
  }
}

Result<char32_t> Reader::scan_hex4() {
  char32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) return std::unexpected(error_at_current(EOF_STRING));
    const int digit = hex_value(text_[index_++]);
    if (digit < 0) return std::unexpected(error_at_current(INVALID_ESCAPE));
    value = (value << 4) | static_cast<char32_t>(digit);
  }
  return value;
}

Result<void> Reader::scan_escape(std::string* out) {
  if (at_end()) return std::unexpected(error_at_current(EOF_STRING));
  const char c = text_[index_++];
  char decoded = 0;
  switch (c) {
    case '"': decoded = '"'; break;
    case '\\': decoded = '\\'; break;
    case '/': decoded = '/'; break;
    case 'b': decoded = '\b'; break;
    case 'f': decoded = '\f'; break;
    case 'n': decoded = '\n'; break;
    case 'r': decoded = '\r'; break;
    case 't': decoded = '\t'; break;
    case 'u': break;
    default: return std::unexpected(error_at_current(INVALID_ESCAPE));
  }
  if (c != 'u') {
    if (out) out->push_back(decoded);
    return {};
  }

  auto unit = scan_hex4();
  if (!unit) return std::unexpected(std::move(unit).error());
  char32_t code_point = *unit;
  if (is_low_surrogate(code_point)) {
    return std::unexpected(error_at_current(LONE_LEADING_SURROGATE));
  }
  if (is_high_surrogate(code_point)) {
    // The pair's second half must follow at once as another \u escape.
    for (const char expected : {'\\', 'u'}) {
      if (at_end()) return std::unexpected(error_at_current(EOF_STRING));
      if (text_[index_++] != expected) {
        return std::unexpected(error_at_current(UNEXPECTED_END_OF_HEX_ESCAPE));
      }
    }
    auto low = scan_hex4();
    if (!low) return std::unexpected(std::move(low).error());
    if (!is_low_surrogate(*low)) {
      return std::unexpected(error_at_current(LONE_LEADING_SURROGATE));
    }
    code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
  }
  if (out) text::append_utf8(*out, code_point);
  return {};
}

Result<bool> Reader::scan_number() {
  const auto digit_next = [&] { return !at_end() && is_digit(text_[index_]); };
  const auto skip_digits = [&] {
    while (digit_next()) ++index_;
  };

  if (text_[index_] == '-') {
    ++index_;
    if (at_end()) return std::unexpected(error_at_current(EOF_VALUE));
    if (!is_digit(text_[index_])) {
      ++index_;
      return std::unexpected(error_at_current(INVALID_NUMBER));
    }
  }
  if (text_[index_] == '0') {
    ++index_;
    if (digit_next()) return std::unexpected(error_at_peek(INVALID_NUMBER));
  } else {
    skip_digits();
  }

  bool integer = true;
  if (!at_end() && text_[index_] == '.') {
    integer = false;
    ++index_;
    if (at_end()) return std::unexpected(error_at_peek(EOF_VALUE));
    if (!digit_next()) return std::unexpected(error_at_peek(INVALID_NUMBER));
    skip_digits();
  }
  if (!at_end() && (text_[index_] == 'e' || text_[index_] == 'E')) {
    integer = false;
    ++index_;
    if (!at_end() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    if (at_end()) return std::unexpected(error_at_current(EOF_VALUE));
    if (!is_digit(text_[index_++])) return std::unexpected(error_at_current(INVALID_NUMBER));
    skip_digits();
  }
  return integer;
}

Result<Number> Reader::parse_number() {
  const std::size_t start = index_;
  auto integer = scan_number();
  if (!integer) return std::unexpected(std::move(integer).error());
  return convert_number(start, *integer);
}

Result<Number> Reader::convert_number(std::size_t start, bool integer) const {
  const char* first = text_.data() + start;
  const char* last = text_.data() + index_;
  const bool negative = *first == '-';

  Number number;
  if (integer) {
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(first + (negative ? 1 : 0), last, magnitude);
    if (error == std::errc() && end == last) {
      constexpr std::uint64_t MOST_NEGATIVE_MAGNITUDE =
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
      if (!negative) {
        number.kind = Kind::Unsigned;
        number.unsigned_value = magnitude;
        return number;
      }
      // -0 is not a negative integer: it reads as the float -0.0 below.
      if (magnitude != 0 && magnitude <= MOST_NEGATIVE_MAGNITUDE) {
        number.kind = Kind::Negative;
        number.negative_value = static_cast<std::int64_t>(0 - magnitude);
        return number;
      }
    }
  }

  // Everything else is a double, rounded correctly; integers outside both ranges included.
  number.kind = Kind::Float;
  double value = 0.0;
  const auto converted = std::from_chars(first, last, value);
  if (converted.ec == std::errc::result_out_of_range) {
    // Reported for both ends of the range, with the value left alone: only a number too large
    // for a double fails; one too close to zero is zero.
    if (decimal_order(first, last) > 0) {
      return std::unexpected(error_at_current(NUMBER_OUT_OF_RANGE));
    }
    value = negative ? -0.0 : 0.0;
  }
  number.float_value = value;
  return number;
}

Result<void> Reader::skip_scalar(Kind kind) {
  switch (kind) {
    case Kind::Null: ++index_; return read_literal("ull");
    case Kind::Bool: {
      const bool value = text_[index_] == 't';
      ++index_;
      return read_literal(value ? "rue" : "alse");
    }
    case Kind::String: ++index_; return scan_string(nullptr);
    default: {
      // A skipped number only has to be well-formed: its value is never looked at, so one too
      // large for a double (1e400) is passed over like any other.
      auto scanned = scan_number();
      if (!scanned) return std::unexpected(std::move(scanned).error());
      return {};
    }
  }
}

}  // namespace plv::json
