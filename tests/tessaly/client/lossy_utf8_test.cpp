#include "tessaly/src/client/lossy_utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tessaly::client {
namespace {

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD: a lead byte with the
// continuation bytes that fit it so far, or any single byte that cannot begin a sequence.
TEST(DecodeLossyUtf8, ReplacesEachMaximalInvalidSubpart) {
  struct LossyCase {
    std::string_view bytes;
    std::string_view text;
  };
  constexpr LossyCase CASES[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\x80\xBF", "\uFFFD\uFFFD"},  // lone continuation bytes
      {"\xC0\xAF", "\uFFFD\uFFFD"},  // overlong lead
      {"\xE2\x82"
       "A",
       "\uFFFD"
       "A"},                                             // cut, then a new character
      {"\xE2\x82", "\uFFFD"},                            // cut by the end
      {"\xF0\x9F\x98", "\uFFFD"},                        // cut by the end
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
      {"\xF0\x9F\xC3\xA9", "\uFFFD\xC3\xA9"},            // broken by a new lead byte
      {"\xE2\x82\xE2\x82\xAC", "\uFFFD\xE2\x82\xAC"},
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
  };
  for (const LossyCase& c : CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_lossy_utf8(c.bytes), c.text);
  }
}

// A prefix ends at the last whole character (a replacement counting as one) that fits its
// bound, and says how many input bytes it stands for.
TEST(DecodeLossyUtf8, PrefixEndsAtTheLastCharacterWithinItsBound) {
  struct PrefixCase {
    std::string_view bytes;
    std::size_t bound;
    std::string_view text;
    std::size_t bytes_read;
  };
  constexpr PrefixCase CASES[] = {
      {"abcdef", 4, "abcd", 4},
      {"abc", 4, "abc", 3},
      {"ab\xC3\xA9", 3, "ab", 2},  // the character would pass the bound
      {"ab\xC3\xA9", 4, "ab\xC3\xA9", 4},
      {"\xFF\xFF\xFF", 8, "\uFFFD\uFFFD", 2},  // each invalid byte takes three
      {"\xFF\xFF\xFF", 2, "", 0},
      {"a\xE2\x82", 4, "a\uFFFD", 3},  // cut by the end, replaced as a whole
      {"", 0, "", 0},
      {"abc", 0, "", 0},
  };
  for (const PrefixCase& c : CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)) + " within " +
                 std::to_string(c.bound));
    const LossyPrefix prefix = decode_lossy_utf8_prefix(c.bytes, c.bound);
    EXPECT_EQ(prefix.text, c.text);
    EXPECT_EQ(prefix.bytes_read, c.bytes_read);
  }
}

}  // namespace
}  // namespace tessaly::client
