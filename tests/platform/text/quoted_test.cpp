/*
 * Tests append_quoted, which writes text inside double quotes with escapes, in three styles. The
 * styles differ in how bytes that are not UTF-8 are written and in whether an apostrophe is
 * escaped. The second test fixes the spelling of the two escape helpers.
 */
#include "platform/text/quoted.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace plv::text {
namespace {

// One row gives the expected output of all three styles for the same input.
struct QuotedCase {
  std::string_view text;
  std::string_view replaced;  // InvalidUtf8::Replace
  std::string_view hex;       // InvalidUtf8::HexBytes
  std::string_view os_form;   // HexBytes with the apostrophe escaped
};

// The styles differ only in the bytes that are not UTF-8 and in the apostrophe.
constexpr QuotedCase QUOTED_CASES[] = {
    {"plain", "\"plain\"", "\"plain\"", "\"plain\""},
    {"\"\\\t\n\r", R"("\"\\\t\n\r")", R"("\"\\\t\n\r")", R"("\"\\\t\n\r")"},
    {std::string_view("a\0b", 3), R"("a\0b")", R"("a\0b")", R"("a\0b")"},
    {"it's", "\"it's\"", "\"it's\"", R"("it\'s")"},
    {"\x1b\xC2\xA0\xCC\x81 \xC3\xA9", "\"\\u{1b}\\u{a0}\\u{301} \xC3\xA9\"",
     "\"\\u{1b}\\u{a0}\\u{301} \xC3\xA9\"", "\"\\u{1b}\\u{a0}\\u{301} \xC3\xA9\""},
    {"a\xFF"
     "b",
     "\"a\xEF\xBF\xBD"
     "b\"",
     R"("a\xFFb")", R"("a\xFFb")"},
    {"\xF0\x9F\x98", "\"\xEF\xBF\xBD\"", R"("\xF0\x9F\x98")", R"("\xF0\x9F\x98")"},
};

// The last row shows the styles part: Replace writes one replacement sequence for a whole cut-off
// three-byte run, while HexBytes escapes each of its three bytes.
TEST(AppendQuoted, EachStyleShowsInvalidBytesItsOwnWay) {
  for (const auto& c : QUOTED_CASES) {
    SCOPED_TRACE(c.hex);
    std::string replaced;
    append_quoted(replaced, c.text, {.invalid = InvalidUtf8::Replace});
    EXPECT_EQ(replaced, c.replaced);
    std::string hex;
    append_quoted(hex, c.text, {.invalid = InvalidUtf8::HexBytes});
    EXPECT_EQ(hex, c.hex);
    std::string os_form;
    append_quoted(os_form, c.text, {.invalid = InvalidUtf8::HexBytes, .escape_apostrophe = true});
    EXPECT_EQ(os_form, c.os_form);
  }
}

TEST(AppendQuoted, EscapesAreLowerCaseCodePointsAndUpperCaseBytes) {
  std::string out;
  append_code_point_escape(out, 0);
  append_code_point_escape(out, 0x10FFFF);
  append_byte_escape(out, 0xAB);
  append_byte_escape(out, 0x05);
  EXPECT_EQ(out, R"(\u{0}\u{10ffff}\xAB\x05)");
}

}  // namespace
}  // namespace plv::text
