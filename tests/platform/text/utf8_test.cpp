/*
 * Tests the UTF-8 helpers. decode_utf8 reads one sequence and reports a status, the bytes it spans
 * and, when valid, the code point. is_utf8 judges a whole text. append_utf8 is checked by encoding
 * every scalar value and decoding it back.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace plv::text {
namespace {

// code_point is checked only for Valid rows, so the invalid rows leave it at its zero default.
struct DecodeCase {
  std::string_view bytes;
  Utf8Status status;
  std::size_t length;
  char32_t code_point = 0;
};

// The valid rows sit at the edges of each sequence length. For Invalid rows, the length counts the
// bytes read up to and including the one that broke the sequence. A bad lead byte (C0, C1, F5, FF)
// or a stray continuation gives 1. A second byte out of range gives 2, as for overlong forms,
// surrogates and values above 10FFFF. A non-continuation such as '(' is counted in the length.
// Truncated rows span every byte present.
constexpr DecodeCase DECODE_CASES[] = {
    {"a", Utf8Status::Valid, 1, U'a'},
    {"\x7F", Utf8Status::Valid, 1, 0x7F},
    {"\xC2\x80", Utf8Status::Valid, 2, 0x80},
    {"\xDF\xBF", Utf8Status::Valid, 2, 0x7FF},
    {"\xE0\xA0\x80", Utf8Status::Valid, 3, 0x800},
    {"\xED\x9F\xBF", Utf8Status::Valid, 3, 0xD7FF},
    {"\xEE\x80\x80", Utf8Status::Valid, 3, 0xE000},
    {"\xEF\xBF\xBF", Utf8Status::Valid, 3, 0xFFFF},
    {"\xF0\x90\x80\x80", Utf8Status::Valid, 4, 0x10000},
    {"\xF4\x8F\xBF\xBF", Utf8Status::Valid, 4, 0x10FFFF},
    {"\xC3\xA9rest", Utf8Status::Valid, 2, 0xE9},
    {"\x80", Utf8Status::Invalid, 1},
    {"\xBF", Utf8Status::Invalid, 1},
    {"\xC0\x80", Utf8Status::Invalid, 1},
    {"\xC1\xBF", Utf8Status::Invalid, 1},
    {"\xE0\x9F\xBF", Utf8Status::Invalid, 2},
    {"\xED\xA0\x80", Utf8Status::Invalid, 2},
    {"\xF0\x8F\xBF\xBF", Utf8Status::Invalid, 2},
    {"\xF4\x90\x80\x80", Utf8Status::Invalid, 2},
    {"\xF5\x80\x80\x80", Utf8Status::Invalid, 1},
    {"\xFF", Utf8Status::Invalid, 1},
    {"\xC3(", Utf8Status::Invalid, 2},
    {"\xE2\x82(", Utf8Status::Invalid, 3},
    {"\xF0\x9F\x98(", Utf8Status::Invalid, 4},
    {"\xC3", Utf8Status::Truncated, 1},
    {"\xE2\x82", Utf8Status::Truncated, 2},
    {"\xF0\x9F\x98", Utf8Status::Truncated, 3},
};

TEST(DecodeUtf8, StatusLengthAndCodePoint) {
  for (const auto& c : DECODE_CASES) {
    // PrintToString escapes the raw bytes, so the trace shows which row failed.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const Utf8Sequence sequence = decode_utf8(c.bytes);
    EXPECT_EQ(sequence.status, c.status);
    EXPECT_EQ(sequence.length, c.length);
    if (c.status == Utf8Status::Valid) {
      EXPECT_EQ(sequence.code_point, c.code_point);
    }
  }
}

struct WholeTextCase {
  std::string_view bytes;
  bool valid;
};

// A broken sequence anywhere in the text makes the whole text invalid, including one cut off by
// the end and one whose continuation is taken by the next sequence.
constexpr WholeTextCase WHOLE_TEXT_CASES[] = {
    {"", true},
    {"plain ASCII", true},
    {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
    {std::string_view("nul\0inside", 10), true},
    {"\xFF", false},
    {"ok\x80", false},
    {"ends cut \xE2\x82", false},
    {"\xC3\xA9\xC3", false},
    {"\xE2\xC3\xA9", false},
    {"\xED\xA0\x80 surrogate", false},
    {"overlong \xC0\xAF", false},
};

TEST(IsUtf8, JudgesTheWholeText) {
  for (const auto& c : WHOLE_TEXT_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(is_utf8(c.bytes), c.valid);
  }
}

// Runs over all 1,114,112 code points minus the surrogates. ASSERT rather than EXPECT stops at the
// first failure instead of reporting a million.
TEST(AppendUtf8, RoundTripsEveryScalarValue) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates have no UTF-8 form; the decoder refuses them, as the ED A0 80 row above shows.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    append_utf8(bytes, c);
    const Utf8Sequence sequence = decode_utf8(bytes);
    ASSERT_EQ(sequence.status, Utf8Status::Valid) << static_cast<unsigned>(c);
    ASSERT_EQ(sequence.code_point, c);
    // A valid decode must use every encoded byte, no more and no fewer.
    ASSERT_EQ(sequence.length, bytes.size());
  }
}

}  // namespace
}  // namespace plv::text
