/*
 * Tests shortest_float and append_shortest_float: the decimal layout chosen by digit count and
 * exponent, the spellings of non-finite values, and that every output read by std::from_chars
 * gives back the identical bits.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "platform/json/describe.h"

namespace plv::json {
namespace {

struct FloatCase {
  double value;
  std::string_view text;
};

// Whole values print plainly with ".0" up to 1e15 and switch to an exponent at 1e16. Small values
// print plainly down to 1e-5 and take an exponent from 1e-6. Exponents carry no '+' and no leading
// zeros. Digits are as few as read back exactly: 0.30000000000000004 needs 17, and
// 1234567890123456.7 prints ...6.8, its nearest double.
constexpr FloatCase FLOAT_CASES[] = {
    {0.0, "0.0"},
    {-0.0, "-0.0"},
    {1.0, "1.0"},
    {-1.0, "-1.0"},
    {1e2, "100.0"},
    {4294967296.0, "4294967296.0"},
    {1e15, "1000000000000000.0"},
    {1e16, "1e16"},
    {1.5e16, "1.5e16"},
    {123456789012345680000.0, "1.2345678901234568e20"},
    {18446744073709551616.0, "1.8446744073709552e19"},
    {1e30, "1e30"},
    {2.5, "2.5"},
    {12.34, "12.34"},
    {-12.34, "-12.34"},
    {1234567890123456.7, "1234567890123456.8"},
    {0.5, "0.5"},
    {0.1, "0.1"},
    {0.30000000000000004, "0.30000000000000004"},
    {0.001234, "0.001234"},
    {1e-5, "0.00001"},
    {1.5e-5, "0.000015"},
    {1e-6, "1e-6"},
    {1e-7, "1e-7"},
    {1.25e-7, "1.25e-7"},
    {5e-324, "5e-324"},
    {1.7976931348623157e308, "1.7976931348623157e308"},
    {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
};

TEST(ShortestFloat, LayoutByDigitsAndExponent) {
  for (const auto& c : FLOAT_CASES) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortest_float(c.value), c.text);
    std::string appended = "x=";
    // The appending form must leave the existing "x=" prefix untouched.
    append_shortest_float(appended, c.value);
    EXPECT_EQ(appended, "x=" + std::string(c.text));
  }
}

TEST(ShortestFloat, NonFiniteValues) {
  EXPECT_EQ(shortest_float(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(shortest_float(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(shortest_float(std::nan("")), "NaN");
}

// The form must read back to the very same double, whatever its magnitude.
TEST(ShortestFloat, ReadsBackExactly) {
  // A fixed seed makes the 20000 sampled bit patterns the same on every run.
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double value = 0.0;
    static_assert(sizeof(value) == sizeof(bits));
    // Random 64-bit patterns copied into a double reach every exponent, subnormals included.
    // Infinities and NaNs are skipped.
    std::memcpy(&value, &bits, sizeof(value));
    if (!std::isfinite(value)) continue;
    const std::string text = shortest_float(value);
    double back = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(error, std::errc()) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    // Bits are compared with memcmp rather than ==, so -0.0 read back as 0.0 would fail.
    ASSERT_EQ(std::memcmp(&back, &value, sizeof(value)), 0) << text;
  }
}

}  // namespace
}  // namespace plv::json
