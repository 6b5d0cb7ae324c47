#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/json/describe.h"

namespace plv::json {

namespace {

// A finite, non-zero magnitude as its shortest round-trip digits (no leading zero) and the
// decimal exponent k such that the value is digits × 10^k.
struct Decimal {
  char digits[32];
  int count = 0;
  int exponent = 0;
};

Decimal shortest_decimal(double magnitude) {
  // Scientific notation with the smallest precision that reads back: "d.ddde±xx".
  char text[64];
  const auto [end, error] =
      std::to_chars(std::begin(text), std::end(text), magnitude, std::chars_format::scientific);
  (void)error;  // 64 bytes always hold a double
  Decimal decimal;
  const char* p = text;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') decimal.digits[decimal.count++] = *p;
  }
  int power = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, power);
  decimal.exponent = power - (decimal.count - 1);
  return decimal;
}

}  // namespace

void append_shortest_float(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
    return;
  }
  if (std::signbit(d)) out += '-';
  const double magnitude = std::fabs(d);
  if (std::isinf(magnitude)) {
    out += "inf";
    return;
  }
  if (magnitude == 0.0) {
    out += "0.0";
    return;
  }

  const Decimal decimal = shortest_decimal(magnitude);
  const std::string_view digits(decimal.digits, static_cast<std::size_t>(decimal.count));
  const int n = decimal.count;
  const int k = decimal.exponent;
  const int p = n + k;  // the position of the decimal point relative to the digits

  if (k >= 0 && p <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (p >= 1 && p <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(p));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(p));
  } else if (p >= -4 && p <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-p), '0');
    out += digits;
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    char exponent[16];
    const auto [end, error] = std::to_chars(std::begin(exponent), std::end(exponent), p - 1);
    (void)error;
    out.append(exponent, end);
  }
}

std::string shortest_float(double d) {
  std::string out;
  append_shortest_float(out, d);
  return out;
}

}  // namespace plv::json
